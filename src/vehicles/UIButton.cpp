/*
 * Ramps a button's value up or down each frame and fires its click on release.
 */
#include "vehicles/UIButton.h"

#include "platform/core/Mathf.h"
#include "platform/core/Time.h"

namespace Tolvex {

void UIButton::OnPointerDown() { buttonPressed = true; }

void UIButton::OnPointerUp() {
    // Kept first, so a release without a press clicks nothing.
    const bool wasPressed = buttonPressed;
    buttonPressed = false;
    if (wasPressed && onClick) onClick();
}

void UIButton::Update() {
    const float step = engine::Time::deltaTime() * inputSensitivity;
    inputValue = engine::Mathf::Clamp01(inputValue + (buttonPressed ? step : -step));
}

} // namespace Tolvex
