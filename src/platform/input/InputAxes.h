#pragma once
// The named input axes and buttons ("Horizontal", "Jump", "RT", "Start"...), as the data file
// assets/input/axes.json declares them. Several entries may share a name: the axis then reads
// the entry with the largest magnitude, so keys and a gamepad drive the same name.
#include <optional>
#include <string>
#include <vector>

#include "platform/input/KeyCode.h"

namespace engine {

enum class AxisSource { Keys, Mouse, Gamepad };
enum class MouseAxis { X, Y, Wheel };
// SDL's controller axes, with the vertical ones positive downwards as the device reports them.
enum class PadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

struct AxisDef {
    std::string name;
    AxisSource source = AxisSource::Keys;
    KeyCode negative = KeyCode::None;
    KeyCode positive = KeyCode::None;
    KeyCode altNegative = KeyCode::None;
    KeyCode altPositive = KeyCode::None;
    float gravity = 3.0f;     // units per second back to 0 once released (keys)
    float sensitivity = 3.0f; // keys: units per second toward the target; others: a scale
    float dead = 0.001f;      // magnitudes below read as 0 (gamepads: rescaled beyond it)
    bool snap = true;         // keys: reversing jumps through 0 instead of gliding
    bool invert = false;
    MouseAxis mouseAxis = MouseAxis::X;
    PadAxis padAxis = PadAxis::LeftX;
};

struct AxisTable {
    std::vector<AxisDef> axes;
    // Indices of the entries called `name`, in file order (empty when there is none).
    std::vector<int> Find(const std::string& name) const;
};

// Reads an axes file. On any fault logs one error naming the file, the entry and the field,
// and returns nullopt.
std::optional<AxisTable> LoadAxisTable(const std::string& path);
// The same from text already in memory (`origin` names it in messages).
std::optional<AxisTable> ParseAxisTable(const std::string& text, const std::string& origin);

} // namespace engine
