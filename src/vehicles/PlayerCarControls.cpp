/*
 * Merges keyboard, gamepad and on-screen buttons into one set of inputs for the package's car.
 * Enabling first reads the stored control settings, then makes this object the input provider,
 * after which ReadInputs fills the package's struct on request. The one piece of state kept
 * between calls is whether the throttle is automatic; it changes only when RefreshSettings runs,
 * so a changed setting goes unnoticed until then.
 */
#include "vehicles/PlayerCarControls.h"

#include <algorithm>
#include <cmath>

#include "career/DataManager.h"
#include "platform/carpackage/CarSettings.h"
#include "platform/core/Mathf.h"
#include "platform/input/Input.h"
#include "vehicles/InputManager.h"

namespace Tolvex {

using engine::Input;
namespace Mathf = engine::Mathf;

namespace {

// Compares by size and returns the winner with its sign: 0.4 against -0.7 gives -0.7. On a tie the
// first argument stays.
float Stronger(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

bool OnScreenLayout() { return engine::CarSettings::Instance().controllerType == engine::ControllerType::Mobile; }

} // namespace

void PlayerCarControls::OnEnable() {
    RefreshSettings();
    engine::CarPlayerInput::SetProvider(this);
}

void PlayerCarControls::OnDisable() {
    // Another instance may have taken the slot since, and clearing it blindly would cut that one
    // off.
    if (engine::CarPlayerInput::Provider() == this) engine::CarPlayerInput::SetProvider(nullptr);
}

void PlayerCarControls::RefreshSettings() {
    automaticAcceleration_ =
        Manager::DataManager::ControllerType() == 0 || Manager::DataManager::AccelerationType() == 0;
}

void PlayerCarControls::ReadInputs(const engine::CarController&, engine::CarInputs& inputs) {
    static const KeyboardInput keyboardDefaults;
    static const XboxControllerInput gamepadDefaults;
    static const MobileInput noButtons;
    const InputManager* bindings = InputManager::instance.get();
    const KeyboardInput& k = bindings ? bindings->keyboardInput : keyboardDefaults;
    const XboxControllerInput& x = bindings ? bindings->xboxControllerInput : gamepadDefaults;
    const MobileInput& m = bindings ? bindings->mobileInput : noButtons;

    const float vertical = Input::GetAxis(k.verticalAxis);
    float throttle = std::max(Mathf::Clamp01(vertical), Mathf::Clamp01(Input::GetAxis(x.verticalAxis)));
    // One keyboard axis serves both pedals: -0.6 gives throttle 0 and brake 0.6.
    float brake = std::max(Mathf::Clamp01(-vertical), Mathf::Clamp01(Input::GetAxis(x.negativeVerticalAxis)));
    float steer = Stronger(Input::GetAxis(k.horizontalAxis), Input::GetAxis(x.horizontalAxis));
    float handbrake = std::max(Mathf::Clamp01(Input::GetAxis(k.handbrakeAxis)),
                                 Input::GetButton(x.handbrakeButton) ? 1.0f : 0.0f);
    bool nitro = Input::GetKey(k.nitroKey) || Input::GetButton(x.nitroButton);

    throttle = std::max(throttle, ButtonValue(m.accelerate));
    brake = std::max(brake, ButtonValue(m.brake));
    handbrake = std::max(handbrake, ButtonValue(m.handBrake));
    // Opposed buttons cancel: right 0.8 with left 0.3 steers 0.5.
    steer = Stronger(steer, ButtonValue(m.steerRight) - ButtonValue(m.steerLeft));
    nitro = nitro || ButtonHeld(m.nitro);
    if (OnScreenLayout()) {
        if (engine::CarSettings::Instance().mobileController == engine::MobileController::Tilt)
            steer = Stronger(steer, Input::acceleration().x);
        // Braking wins over the automatic throttle, so the car can still stop and reverse.
        if (automaticAcceleration_ && brake <= 0) throttle = 1;
    }

    inputs.throttle = throttle;
    inputs.brake = brake;
    // Clamped last, since a tilt reading can exceed 1 when the device is shaken.
    inputs.steer = Mathf::Clamp(steer, -1.0f, 1.0f);
    inputs.handbrake = handbrake;
    inputs.boost = nitro ? nitroBoost : 1.0f;
}

} // namespace Tolvex
