#pragma once
// Everything the input facade answers, as plain state: keys with their per-frame edges, the
// mouse, touches, gamepads and the named axes. Devices (through InputModule) and scripts feed
// it between frames; NewFrame turns what arrived into this frame's answers. No SDL in here, so
// headless runs and tests drive exactly the same logic as a player's keyboard.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Mathf.h"
#include "platform/input/InputAxes.h"
#include "platform/input/KeyCode.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0, 0};      // screen pixels (as the renderer counts them), origin bottom left, y up
    Vector2 deltaPosition{0, 0}; // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

class InputState {
public:
    InputState();
    // One state per process: the look-up shortcuts below point into its own tables.
    InputState(const InputState&) = delete;
    InputState& operator=(const InputState&) = delete;

    void SetAxes(AxisTable table);
    bool hasAxes() const { return axesLoaded_; }
    const AxisTable& axes() const { return table_; }
    // Every key up, every axis at rest, no touches, no scripted values; the axes stay.
    void Reset();

    // --- devices (between frames) ---------------------------------------------------------
    void DeviceKey(KeyCode key, bool down);
    // Window focus lost: keys held when it went would otherwise stay down for ever.
    void ReleaseDeviceKeys();
    void DeviceMouseMove(Vector2 position, Vector2 delta);
    void DeviceMouseWheel(Vector2 delta);
    void DeviceFinger(std::int64_t finger, Vector2 position, bool down);
    void PadConnected(int id);
    void PadDisconnected(int id);
    void PadButton(int id, int button, bool down);
    void PadAxisValue(int id, PadAxis axis, float value);
    int padCount() const { return static_cast<int>(pads_.size()); }

    // --- scripts and tests ----------------------------------------------------------------
    void ScriptKey(KeyCode key, bool down);
    void ScriptAxis(const std::string& name, std::optional<float> value);
    void ScriptMousePosition(Vector2 position);
    void ScriptAcceleration(Vector3 value) { scriptedAcceleration_ = value; }
    void ClearScripted();

    // --- the frame ------------------------------------------------------------------------
    // `dt`: unscaled seconds since the previous frame (axes glide on real time, so a paused
    // race still answers its pause menu).
    void NewFrame(float dt);

    bool Key(KeyCode key) const { return slot(key).held; }
    bool KeyDown(KeyCode key) const { return slot(key).down; }
    bool KeyUp(KeyCode key) const { return slot(key).up; }
    bool anyKey() const { return anyKey_; }
    bool anyKeyDown() const { return anyKeyDown_; }
    // Nothing held, pressed, released, moved, connected or scripted this frame: every key reads
    // up and every named axis reads exactly 0, so a reader may skip its look-ups (an unknown
    // name is then reported once it is first asked in a frame that is not quiet).
    bool quiet() const {
        return !keysLive_ && axesAtRest_ && padsRestAtZero_ && pads_.empty() && scriptedAxes_.empty() &&
               frameMouseDelta_ == Vector2(0) && frameWheel_ == Vector2(0);
    }
    float Axis(const std::string& name, bool raw);
    bool Button(const std::string& name);
    bool ButtonDown(const std::string& name);
    bool ButtonUp(const std::string& name);
    Vector2 mousePosition() const { return mousePosition_; }
    Vector2 mouseScrollDelta() const { return frameWheel_; }
    const std::vector<Touch>& touches() const { return touches_; }
    Vector3 acceleration() const { return acceleration_; }

private:
    struct Slot {
        bool device = false;   // keyboard and mouse buttons; gamepad buttons come from pads_
        bool scripted = false;
        bool sawDown = false;  // a press arrived since the last frame (catches taps inside one)
        bool held = false;
        bool down = false;
        bool up = false;
    };
    struct Pad {
        int id = 0;
        std::array<bool, kJoystickButtonCount> buttons{};
        std::array<float, static_cast<int>(PadAxis::Count)> axes{};
    };
    struct TouchTrack {
        std::int64_t source = 0; // -1: the mouse
        int fingerId = 0;
        Vector2 position{0, 0};
        Vector2 lastPosition{0, 0};
        bool down = true;
        bool fresh = true;
        bool ended = false; // its Ended phase was shown; removed next frame
    };

    const Slot& slot(KeyCode key) const;
    Slot& slot(KeyCode key);
    Pad* FindPad(int id);
    float PadValue(PadAxis axis) const;
    float EntryValue(const AxisDef& def, float smoothed, bool raw) const;
    // Entries of `name`, or null (with one error the first time) when nothing answers to it.
    const std::vector<int>* Entries(const std::string& name, bool scriptedToo);
    bool AnyButton(const std::string& name, bool (InputState::*test)(KeyCode) const);
    void UpdateTouches();
    void TurnKeys();
    void SmoothAxes(float dt);
    TouchTrack& StartTouch(std::int64_t source, Vector2 position);
    int FreeFingerId() const;

    AxisTable table_;
    bool axesLoaded_ = false;
    // A headless race has no devices and no scripted keys: while nothing has touched a key and
    // every key axis rests at zero, a new frame has nothing to turn over.
    bool keysLive_ = false;
    bool axesAtRest_ = true;
    bool axesSettle_ = true; // every key axis falls back at a finite, non-negative rate
    bool padsRestAtZero_ = true; // no gamepad axis has a dead zone below 0 (a centred stick reads 0)
    std::vector<int> tiltEntries_; // the "Tilt" axis's entries, looked up once
    // Hashed: the drivers ask for axes by name several times a step.
    std::unordered_map<std::string, std::vector<int>> byName_;
    // The drivers ask for the same few axes every step: the names last found are compared
    // before the table is hashed.
    struct Recent {
        std::string name;
        const std::vector<int>* entries = nullptr;
        // The string last asked with (never read through): the drivers pass the same binding
        // strings each step, so an address match finds the slot before any text is compared.
        const std::string* asked = nullptr;
    };
    std::array<Recent, 16> recent_{};
    std::size_t recentNext_ = 0;
    std::vector<float> smoothed_;
    std::set<std::string> reportedUnknown_;

    std::array<Slot, kKeyCodeCount> slots_{};
    bool anyKey_ = false;
    bool anyKeyDown_ = false;
    std::vector<Pad> pads_;
    std::unordered_map<std::string, float> scriptedAxes_;
    Vector3 scriptedAcceleration_{0, 0, 0};
    Vector3 acceleration_{0, 0, 0};

    Vector2 mousePosition_{0, 0};
    Vector2 mouseDelta_{0, 0};
    Vector2 frameMouseDelta_{0, 0};
    Vector2 wheel_{0, 0};
    Vector2 frameWheel_{0, 0};
    std::vector<TouchTrack> tracks_;
    std::vector<Touch> touches_;
};

} // namespace engine
