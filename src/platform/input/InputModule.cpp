/*
 * Feeds scripted input and SDL events into the shared InputState, then turns its frame over.
 * Construction resets the state, loads the axes and, when devices are polled, starts SDL's
 * controller or event subsystem. After that each PollInput attaches to the world, applies the
 * script, drains SDL's queue through Handle and syncs. Gamepads are opened and closed as their
 * events arrive, and pads_ owns the open handles until the destructor.
 */
#include "platform/input/InputModule.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/SdlKeys.h"

namespace engine {

namespace {

std::string AssetPath(const std::string& given, const char* name) {
    if (!given.empty()) return given;
    return (std::filesystem::path(Resources::AssetRoot()) / "input" / name).string();
}

// Drawable pixels (the screen size the renderer reports, which a high-density display makes
// larger than the window's own units) with the origin at the bottom left, y up.
Vector2 ToScreen(Uint32 windowId, float x, float y) {
    // In an 800x600 window with 1600x1200 pixels the scale is 2, so SDL's (100, 150) becomes (200,
    // 900): y is flipped in window units, (600 - 150), before scaling.
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window) return Vector2(x, y);
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetWindowSizeInPixels(window, &pw, &ph);
    // A window without area would make the scale a division by zero, so the position passes
    // through unchanged.
    if (w <= 0 || h <= 0) return Vector2(x, y);
    const float sx = static_cast<float>(pw) / static_cast<float>(w);
    const float sy = static_cast<float>(ph) / static_cast<float>(h);
    return Vector2(x * sx, (static_cast<float>(h) - y) * sy);
}

// A finger's position, given by SDL as 0..1 of the window.
Vector2 FingerToScreen(Uint32 windowId, float x, float y) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    // These stay 0 when the window is not found, which puts the finger at (0, 0).
    int pw = 0, ph = 0;
    if (window) SDL_GetWindowSizeInPixels(window, &pw, &ph);
    return Vector2(x * static_cast<float>(pw), (1.0f - y) * static_cast<float>(ph));
}

} // namespace

InputModule::InputModule() : InputModule(Options{}) {}

InputModule::InputModule(Options options) : options_(std::move(options)) {
    Input::Reset();
    // Done whether or not devices are polled, so scripted runs have named axes too. A failed load
    // is logged and construction goes on.
    Input::LoadAxes(AssetPath(options_.axesFile, "axes.json"));
    if (options_.pollDevices) InitDevices();
}

InputModule::~InputModule() {
    // Controllers are closed while their subsystem is still running; quitting it first would leave
    // these handles dangling.
    for (auto& p : pads_) SDL_GameControllerClose(p.controller);
    pads_.clear();
    // Zero means no subsystem was started here, so there is none to give back.
    if (sdlFlags_) SDL_QuitSubSystem(sdlFlags_);
    Input::Reset();
}

void InputModule::InitDevices() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        sdlFlags_ = SDL_INIT_GAMECONTROLLER;
        gamepadsReady_ = true;
        LoadMappings();
    } else {
        Log::Warning(std::string("Gamepads are unavailable: ") + SDL_GetError());
        // Starting the controller subsystem would have brought events with it. Asking for events
        // alone keeps the keyboard and mouse working without gamepads.
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) sdlFlags_ = SDL_INIT_EVENTS;
        else Log::Warning(std::string("Input events are unavailable: ") + SDL_GetError());
    }
}

void InputModule::LoadMappings() {
    const std::string path = AssetPath(options_.mappingFile, "gamecontrollerdb.txt");
    std::error_code error;
    // The error_code overload keeps a path that cannot be examined from throwing. A file that does
    // not exist is passed over without a warning.
    if (std::filesystem::exists(path, error) && SDL_GameControllerAddMappingsFromFile(path.c_str()) < 0)
        Log::Warning("Gamepad mappings in " + path + " were not read: " + SDL_GetError());
    // SDL reads SDL_GAMECONTROLLERCONFIG when it starts; the file above may have replaced some
    // of those mappings since, and the player's own setting must win.
    if (const char* env = std::getenv("SDL_GAMECONTROLLERCONFIG"); env && *env) {
        // SDL_GameControllerAddMapping takes one mapping at a time, so the variable is split at
        // newlines; blank lines and # comments are skipped, and a refused line does not stop the
        // rest.
        std::string all(env);
        std::size_t start = 0;
        while (start < all.size()) {
            std::size_t end = all.find('\n', start);
            // The last line may lack a newline; start then moves to size + 1 and the loop ends.
            if (end == std::string::npos) end = all.size();
            const std::string line = all.substr(start, end - start);
            if (!line.empty() && line[0] != '#' && SDL_GameControllerAddMapping(line.c_str()) < 0)
                Log::Warning("A gamepad mapping in SDL_GAMECONTROLLERCONFIG was refused: " + std::string(SDL_GetError()));
            start = end + 1;
        }
    }
}

void InputModule::PollInput(World& world) {
    // Must come before anything is fed in: the reset for a new world would otherwise wipe this
    // frame's input at the Sync below.
    Input::Attach();
    InputState& state = Input::state();
    if (script_) script_->ApplyUntil(world.time().unscaledTime, state);
    if (sdlFlags_) {
        SDL_Event e;
        // The queue is emptied each time, and the listener sees each event after the state has
        // taken it.
        while (SDL_PollEvent(&e)) {
            Handle(e, world);
            if (listener_) listener_(e);
        }
    }
    // Last, so that the frame begins with the script and events already in the state.
    Input::Sync();
}

void InputModule::Handle(const SDL_Event& e, World& world) {
    InputState& state = Input::state();
    switch (e.type) {
    case SDL_QUIT: world.Quit(); break;
    case SDL_WINDOWEVENT:
        // Keys let go while another window has the focus send no key-up here and would otherwise
        // stay held.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) state.ReleaseDeviceKeys();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // SDL repeats key-down events while a key is held; only the first is a press.
        if (!e.key.repeat) state.DeviceKey(KeyFromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEMOTION:
        // Touch screens also produce mouse events; the fingers already count for themselves.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        // SDL's y grows downwards, so the motion is negated as well: 5 up arrives as yrel -5 and
        // is passed on as +5. Unlike the position, the motion is not scaled to pixels.
        state.DeviceMouseMove(ToScreen(e.motion.windowID, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                              Vector2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        // Moves the pointer to where the click happened before the button changes, with no motion
        // added.
        state.DeviceMouseMove(ToScreen(e.button.windowID, static_cast<float>(e.button.x), static_cast<float>(e.button.y)), Vector2(0));
        state.DeviceKey(MouseButtonFromSdl(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL:
        if (e.wheel.which != SDL_TOUCH_MOUSEID) state.DeviceMouseWheel(Vector2(e.wheel.preciseX, e.wheel.preciseY));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        state.DeviceFinger(static_cast<std::int64_t>(e.tfinger.fingerId),
                           FingerToScreen(e.tfinger.windowID, e.tfinger.x, e.tfinger.y), e.type != SDL_FINGERUP);
        break;
    // `which` is a device index here but an instance id in the removal, button and axis events,
    // hence the different parameters of PadAdded and PadRemoved.
    case SDL_CONTROLLERDEVICEADDED: PadAdded(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: PadRemoved(e.cdevice.which); break;
    case SDL_JOYDEVICEADDED:
        if (!SDL_IsGameController(e.jdevice.which)) {
            const char* name = SDL_JoystickNameForIndex(e.jdevice.which);
            const std::string label = name ? name : "unnamed joystick";
            // Each name is reported once, so replugging the same joystick does not repeat the
            // message.
            if (std::find(reportedUnmapped_.begin(), reportedUnmapped_.end(), label) == reportedUnmapped_.end()) {
                reportedUnmapped_.push_back(label);
                Log::Info("Joystick \"" + label + "\" has no gamepad mapping: add one to input/gamecontrollerdb.txt "
                          "or SDL_GAMECONTROLLERCONFIG to drive with it");
            }
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        state.PadButton(e.cbutton.which, PadButtonFromSdl(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    case SDL_CONTROLLERAXISMOTION:
        // Scales SDL's 16-bit value so that 32767 reads 1 and 16384 about 0.5.
        state.PadAxisValue(e.caxis.which, PadAxisFromSdl(e.caxis.axis), static_cast<float>(e.caxis.value) / 32767.0f);
        break;
    default: break;
    }
}

void InputModule::PadAdded(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        Log::Warning(std::string("A gamepad could not be opened: ") + SDL_GetError());
        return;
    }
    // Pads are tracked by instance id, which later events carry; a device index can shift as
    // devices come and go.
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (std::any_of(pads_.begin(), pads_.end(), [id](const OpenPad& p) { return p.id == id; })) {
        SDL_GameControllerClose(controller); // already ours: opening again only added a reference
        return;
    }
    pads_.push_back(OpenPad{id, controller});
    Input::state().PadConnected(id);
    const char* name = SDL_GameControllerName(controller);
    Log::Info(std::string("Gamepad connected: ") + (name ? name : "unnamed"));
}

void InputModule::PadRemoved(int instanceId) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [instanceId](const OpenPad& p) { return p.id == instanceId; });
    // A controller that was never opened here has nothing to close or disconnect.
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->controller);
    pads_.erase(it);
    Input::state().PadDisconnected(instanceId);
    Log::Info("Gamepad disconnected");
}

} // namespace engine
