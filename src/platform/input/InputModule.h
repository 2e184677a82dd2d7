#pragma once
// Feeds the input state each frame: the input script of a scripted run, and, when it polls
// devices, SDL's events (keyboard, mouse, fingers, gamepads through the GameController API with
// hot plug). It owns the SDL event loop of a windowed run, so every event also goes to the
// listener the app installs (the window and the UI need them too).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Module.h"
#include "platform/input/InputScript.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine {

class InputModule : public Module {
public:
    struct Options {
        bool pollDevices = false;  // false: headless, script and tests only
        std::string axesFile;      // default: <asset root>/input/axes.json
        std::string mappingFile;   // default: <asset root>/input/gamecontrollerdb.txt
    };

    InputModule();
    explicit InputModule(Options options);
    ~InputModule() override;
    InputModule(const InputModule&) = delete;
    InputModule& operator=(const InputModule&) = delete;

    void PollInput(World& world) override;

    void SetEventListener(std::function<void(const SDL_Event&)> listener) { listener_ = std::move(listener); }
    void SetScript(InputScript script) { script_ = std::move(script); }
    const std::optional<InputScript>& script() const { return script_; }
    bool gamepadsAvailable() const { return gamepadsReady_; }
    int connectedGamepads() const { return static_cast<int>(pads_.size()); }

private:
    struct OpenPad {
        int id = 0;
        _SDL_GameController* controller = nullptr;
    };

    void InitDevices();
    void LoadMappings();
    void Handle(const SDL_Event& e, World& world);
    void PadAdded(int deviceIndex);
    void PadRemoved(int instanceId);

    Options options_;
    std::function<void(const SDL_Event&)> listener_;
    std::optional<InputScript> script_;
    std::vector<OpenPad> pads_;
    std::vector<std::string> reportedUnmapped_;
    unsigned sdlFlags_ = 0;
    bool gamepadsReady_ = false;
};

} // namespace engine
