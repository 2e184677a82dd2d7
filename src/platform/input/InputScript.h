#pragma once
// Timed key, axis, mouse and tilt states for scripted runs (`--player script:FILE`), applied on
// the world's unscaled clock so that a paused race can still be resumed by its script. The
// file format is described in docs/input-script.md.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Mathf.h"
#include "platform/input/KeyCode.h"

namespace engine {

class InputState;

struct InputScriptEvent {
    enum class Kind { Key, Axis, Mouse, Tilt };
    double t = 0.0;
    Kind kind = Kind::Key;
    KeyCode key = KeyCode::None;
    bool down = false;
    std::string axis;
    std::optional<float> value;  // none: the axis is released back to its devices
    Vector2 position{0, 0};      // mouse
    std::optional<bool> button;  // mouse: left button pressed or released with the move
    Vector3 tilt{0, 0, 0};
};

class InputScript {
public:
    // On a fault: one error naming the file, the event and the field; nullopt.
    static std::optional<InputScript> Load(const std::string& path);
    static std::optional<InputScript> Parse(const std::string& text, const std::string& origin);

    // Applies, in order, every event not yet applied whose time is at most `now` seconds.
    void ApplyUntil(double now, InputState& state);
    bool finished() const { return next_ >= events_.size(); }
    const std::vector<InputScriptEvent>& events() const { return events_; }

private:
    std::vector<InputScriptEvent> events_; // sorted by time, file order kept for equal times
    std::size_t next_ = 0;
};

} // namespace engine
