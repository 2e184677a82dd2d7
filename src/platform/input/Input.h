#pragma once
// The input facade the game calls: keys with their edges, named axes and buttons, the mouse,
// touches and tilt. Answers belong to the current frame of the current world; the first call
// in a frame brings the state up to date, so components read the same values all frame long
// whether or not an InputModule polls devices (headless runs and tests script the same state).
#include <optional>
#include <string>

#include "platform/core/Mathf.h"
#include "platform/input/InputAxes.h"
#include "platform/input/InputState.h"
#include "platform/input/KeyCode.h"

namespace engine {

class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();
    // True when this frame every key reads up and every axis 0 (see InputState::quiet): a
    // reader polling many bindings each step can skip them all.
    static bool quiet();

    // Smoothed as the axes file says (keys glide by gravity and sensitivity; gamepads have a
    // dead zone). A name the file does not declare reads 0, with one error line.
    static float GetAxis(const std::string& name);
    // Keys without smoothing (-1, 0 or 1); other controls as GetAxis.
    static float GetAxisRaw(const std::string& name);
    static bool GetButton(const std::string& name);
    static bool GetButtonDown(const std::string& name);
    static bool GetButtonUp(const std::string& name);

    // 0 left, 1 right, 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Screen pixels as the renderer counts them (drawable size), origin at the bottom left,
    // y up; z is 0.
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();

    // The left mouse button counts as a finger (id 0) on desktop.
    static int touchCount();
    static Touch GetTouch(int index); // a resting Began touch at (0,0) for a bad index
    // In units of gravity; zero on desktop unless tilt is simulated (the "Tilt" axis).
    static Vector3 acceleration();

    // --- driving the same state without devices: visible from the next frame on -----------
    static void SetScriptedKey(KeyCode key, bool down);
    static void SetScriptedAxis(const std::string& name, float value);
    static void ClearScriptedAxis(const std::string& name);
    static void SetScriptedMousePosition(Vector2 position);
    static void SetScriptedMouseButton(int button, bool down);
    static void SetScriptedAcceleration(Vector3 value);
    static void ClearScripted();

    // The axes file under the asset root (input/axes.json), read once on first use unless
    // set here first.
    static bool LoadAxes(const std::string& path);
    static void SetAxes(AxisTable table);
    // Back to rest: every key up, nothing scripted, no pads. A new world starts this way.
    static void Reset();
    // Brings the state to the current frame of the current world (idempotent within a frame).
    static void Sync();
    // Only notices a new world (and resets for it), without starting a frame: the input
    // module calls it before it feeds the frame's events.
    static void Attach();
    static InputState& state();
};

} // namespace engine
