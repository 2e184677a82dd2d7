#pragma once
// The car package's own player controls: while enabled it is the package's input provider, so
// the player's package car drives from the keyboard, a gamepad and the on-screen buttons at
// once (the strongest of them wins on each control). Bindings come from the scene's
// InputManager, or its defaults when the scene has none.
//
// With the package's controller type set to mobile the on-screen layout is in use, and the
// stored "AccelerationType" decides whether it accelerates by itself (0) or through the gas
// button (1); the touch-screen scheme ("ControllerType" 0) always accelerates by itself.
#include "platform/carpackage/CarInput.h"
#include "platform/core/Component.h"

namespace Tolvex {

class PlayerCarControls : public engine::Component, public engine::CarInputProvider {
public:
    float nitroBoost = 1.5f; // engine torque multiplier while the nitro control is held

    void OnEnable() override;
    void OnDisable() override;

    void ReadInputs(const engine::CarController& car, engine::CarInputs& inputs) override;

    // Reads the control settings again (after the settings screens change them).
    void RefreshSettings();
    bool automaticAcceleration() const { return automaticAcceleration_; }

private:
    bool automaticAcceleration_ = false;
};

} // namespace Tolvex
