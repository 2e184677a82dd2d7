/*
 * Turns one input source per frame into the stored driving and camera inputs, and acts at once on
 * pause and respawn. Update picks the desktop or the mobile reading; both pass through SendInputs,
 * where braking cancels the throttle. FixedUpdate separately decides whether desktop play listens
 * to the keyboard or the gamepad, and the next Update reads the device chosen there. Start has to
 * find an InputManager, or the component switches itself off.
 */
#include "vehicles/PlayerControl.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PlayerPrefs.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "vehicles/InputManager.h"
#include "vehicles/MobileControlManager.h"

namespace Tolvex {

using engine::Input;
namespace Mathf = engine::Mathf;

namespace {

// Reversing faster than this turns the chase camera round.
constexpr float kReverseLookSpeed = -2.0f;

} // namespace

void PlayerControl::Start() {
    if (!InputManager::instance) {
        engine::Log::Error("No Input Manager Found! Please Create an Input Manager by going to Window/Tolvex/RaceComponents");
        SetEnabled(false);
        return;
    }
    body_ = GetComponent<engine::Rigidbody>();
    // The stored preference replaces the value from the scene, and only the exact text "True"
    // turns it on.
    autoAcceleration = engine::PlayerPrefs::GetString("AutoAcceleration") == "True";
    if (inputType != InputTypes::Desktop)
        if (MobileControlManager* mobile = MobileControlManager::instance.get()) mobile->UpdateControls(*this);
}

// The switch flag is lowered before reading because the mobile path never writes it and would
// leave it up for good. The button request is merged after reading because the desktop path
// overwrites the flag and would lose it; clearing the request then makes one tap last one frame.
void PlayerControl::Update() {
    const InputManager* bindings = InputManager::instance.get();
    if (!bindings) return;
    cameraInput.switchCamera = false;
    if (inputType == InputTypes::Desktop) DesktopReading(*bindings);
    else MobileReading(*bindings);
    if (cameraSwitchRequested_) cameraInput.switchCamera = true;
    cameraSwitchRequested_ = false;
}

void PlayerControl::DesktopReading(const InputManager& bindings) {
    float throttle = 0, brake = 0, steer = 0, handbrake = 0;
    bool nitro = false, switchCamera = false, lookLeft = false, lookRight = false, lookBack = false, pause = false,
         respawn = false;
    float orbitX = 0, orbitY = 0;
    // A headless race asks a dozen bindings every frame of an input nobody touches: while the
    // input is quiet each of them reads up or 0, so none is looked up.
    const bool quiet = Input::quiet();
    auto axis = [quiet](const std::string& name) { return quiet ? 0.0f : Input::GetAxis(name); };
    auto key = [quiet](engine::KeyCode k) { return !quiet && Input::GetKey(k); };
    auto keyDown = [quiet](engine::KeyCode k) { return !quiet && Input::GetKeyDown(k); };
    auto button = [quiet](const std::string& name) { return !quiet && Input::GetButton(name); };
    auto buttonDown = [quiet](const std::string& name) { return !quiet && Input::GetButtonDown(name); };
    if (inputController == InputController::Keyboard) {
        const KeyboardInput& k = bindings.keyboardInput;
        const float vertical = axis(k.verticalAxis);
        throttle = Mathf::Clamp01(vertical);
        brake = Mathf::Clamp01(-vertical);
        steer = Mathf::Clamp(axis(k.horizontalAxis), -1.0f, 1.0f);
        handbrake = Mathf::Clamp01(axis(k.handbrakeAxis));
        nitro = key(k.nitroKey);
        switchCamera = keyDown(k.switchCamera);
        lookLeft = key(k.cameraLookLEFT);
        lookRight = key(k.cameraLookRIGHT);
        lookBack = key(k.cameraLookBACK);
        orbitX = axis(k.orbitXaxis);
        orbitY = axis(k.orbitYaxis);
        pause = keyDown(k.pauseKey);
        respawn = keyDown(k.respawnKey);
    } else {
        const XboxControllerInput& x = bindings.xboxControllerInput;
        throttle = Mathf::Clamp01(axis(x.verticalAxis));
        brake = Mathf::Clamp01(axis(x.negativeVerticalAxis));
        steer = Mathf::Clamp(axis(x.horizontalAxis), -1.0f, 1.0f);
        handbrake = button(x.handbrakeButton) ? 1.0f : 0.0f;
        nitro = button(x.nitroButton);
        switchCamera = buttonDown(x.switchCamera);
        lookLeft = button(x.cameraLookLEFT);
        lookRight = button(x.cameraLookRIGHT);
        lookBack = button(x.cameraLookBACK);
        orbitX = axis(x.orbitXaxis);
        orbitY = axis(x.orbitYaxis);
        pause = buttonDown(x.pauseButton);
        // Held, not pressed: a stuck car keeps asking until it is free.
        respawn = button(x.respawnButton);
    }
    // Set before SendInputs, which drops it again while the brake is pressed.
    if (autoAcceleration) throttle = 1;
    SendInputs(throttle, brake, steer, handbrake, nitro);

    cameraInput.switchCamera = switchCamera;
    cameraInput.lookLeft = lookLeft;
    cameraInput.lookRight = lookRight;
    // Looking both ways at once means back. The speed test joins in without a key: at -3 the view
    // turns, at -1 it does not.
    cameraInput.lookBack = (lookLeft && lookRight) || lookBack || LocalForwardSpeed() <= kReverseLookSpeed;
    cameraInput.orbitX = orbitX;
    cameraInput.orbitY = orbitY;

    if (pause)
        if (RaceManager* race = RaceManager::instance.get()) race->PauseRace();
    if (respawn) Respawn();
}

void PlayerControl::MobileReading(const InputManager& bindings) {
    const MobileInput& m = bindings.mobileInput;
    float steer = 0;
    if (mobileSteerType == MobileSteerType::TouchSteer) {
        // Needs both buttons, as the difference reads each; with one missing the steer stays 0.
        // Right 0.8 and left 0.3 give 0.5.
        if (m.steerRight && m.steerLeft) steer = m.steerRight->inputValue - m.steerLeft->inputValue;
    } else {
        steer = Input::acceleration().x;
    }
    const float throttle = autoAcceleration ? 1.0f : ButtonValue(m.accelerate);
    SendInputs(throttle, ButtonValue(m.brake), steer, ButtonValue(m.handBrake), ButtonHeld(m.nitro));
}

void PlayerControl::SendInputs(float accel, float brake, float steer, float handbrake, bool nitro) {
    // Any brake at all wins: throttle 1 with brake 0.1 is stored as 0 and 0.1, which is how an
    // automatic throttle lets the car stop.
    if (brake > 0) accel = 0;
    drivingInput.motorInput = accel;
    drivingInput.brakeInput = brake;
    drivingInput.steerInput = steer;
    drivingInput.handbrakeInput = handbrake;
    drivingInput.usingNitro = nitro;
}

void PlayerControl::Respawn() {
    RaceManager* race = RaceManager::instance.get();
    if (!race) return;
    const Statistics* stats = GetComponent<Statistics>();
    // A car without Statistics has no last node to offer and passes null.
    race->RespawnRacer(&gameObject(), stats ? stats->lastPassedNode.get() : nullptr, 3);
}

bool PlayerControl::DetectControllerInput() const {
    if (Input::quiet()) return false; // no button held and every axis at 0
    // Polls the joystick buttons first, then the named axes; an axis off exact zero counts, with
    // no dead zone applied here.
    for (int i = 0; i < engine::kJoystickButtonCount; ++i)
        if (Input::GetKey(engine::JoystickButton(i))) return true;
    // Made once: two of the names are too long to be built without the heap every step.
    static const std::string kAxes[] = {"LeftAnalogHorizontal", "LeftAnalogVertical", "Triggers",
                                        "RightAnalogHorizontal", "RightAnalogVertical"};
    for (const std::string& axis : kAxes)
        if (Input::GetAxis(axis) != 0) return true;
    return false;
}

// Switching to the gamepad takes any signal from it. Switching back takes a key press while the
// gamepad is idle, so a held stick keeps the gamepad chosen even when keys are pressed. The signal
// that caused the first switch also blocks the second test in the same step.
void PlayerControl::FixedUpdate() {
    if (!autoDetect) return;
    if (inputController != InputController::XboxController && DetectControllerInput()) {
        inputController = InputController::XboxController;
        engine::Log::Info("Switched to Controller input");
    }
    if (inputController == InputController::XboxController && !DetectControllerInput() && Input::anyKeyDown()) {
        inputController = InputController::Keyboard;
        engine::Log::Info("Switched to Keyboard input");
    }
}

// Update no longer runs once disabled, so a look held at that moment would otherwise stay on.
void PlayerControl::OnDisable() {
    cameraInput.lookBack = false;
    cameraInput.lookLeft = false;
    cameraInput.lookRight = false;
}

float PlayerControl::LocalForwardSpeed() const {
    const engine::Rigidbody* body = body_.get();
    // World velocity is turned into the car's frame, where z points forward: rolling back gives a
    // negative value, and a pure sideways slide gives 0.
    return body ? transform().InverseTransformDirection(body->velocity()).z : 0.0f;
}

} // namespace Tolvex
