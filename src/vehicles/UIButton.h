#pragma once
// One on-screen control: a finger on it makes its value rise smoothly to 1, lifting the finger
// lets it fall back to 0, so a tapped pedal does not jump the car forward.
#include <functional>

#include "platform/core/Component.h"
#include "platform/ui/PointerHandler.h"

namespace Tolvex {

enum class ButtonAction {
    Accelerate = 0,
    Brake = 1,
    Handbrake = 2,
    SteerLeft = 3,
    SteerRight = 4,
    Nitro = 5,
    SwitchCamera = 6,
    Respawn = 7,
    Pause = 8
};

class UIButton : public engine::Component, public engine::ui::PointerHandler {
public:
    ButtonAction buttonAction = ButtonAction::Accelerate;
    float inputValue = 0;          // 0..1
    float inputSensitivity = 1.5f; // units per second
    bool buttonPressed = false;

    // What a click (press then release on the button) does; the respawn, camera and pause
    // buttons get theirs from MobileControlManager.
    std::function<void()> onClick;

    // Called by the UI's pointer events (a finger or the mouse going down or up on the button).
    void OnPointerDown();
    void OnPointerUp();
    void OnPointerDown(const engine::ui::PointerEvent&) override { OnPointerDown(); }
    void OnPointerUp(const engine::ui::PointerEvent&) override { OnPointerUp(); }

    void Update() override;
};

} // namespace Tolvex
