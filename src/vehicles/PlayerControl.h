#pragma once
// The player's hands on the race: reads the bindings of the scene's InputManager every frame,
// turns them into driving inputs and into the camera, pause and respawn actions. A car of the
// car package takes its driving inputs through PlayerCarControls instead; on such a car this
// component still provides the camera, pause and respawn actions.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Rigidbody;
}

namespace Tolvex {

class InputManager;

enum class InputTypes { Desktop = 0, Mobile = 1, Automatic = 2 };
enum class InputController { Keyboard = 0, XboxController = 1 };
enum class MobileSteerType { TiltToSteer = 0, TouchSteer = 1 };

// What the chase camera takes from the player each frame. The camera reads it after the frame's
// updates; `switchCamera` is set only in the frame the switch was pressed.
struct PlayerCameraInput {
    bool switchCamera = false;
    bool lookLeft = false;
    bool lookRight = false;
    bool lookBack = false;
    float orbitX = 0;
    float orbitY = 0;
};

// The driving inputs last sent, as the racing logic's own vehicles take them.
struct PlayerDrivingInput {
    float motorInput = 0;
    float brakeInput = 0;
    float steerInput = 0;
    float handbrakeInput = 0;
    bool usingNitro = false;
};

class PlayerControl : public engine::Component {
public:
    InputTypes inputType = InputTypes::Automatic;
    InputController inputController = InputController::Keyboard;
    bool autoDetect = true;
    MobileSteerType mobileSteerType = MobileSteerType::TiltToSteer;
    bool autoAcceleration = false;

    PlayerCameraInput cameraInput;
    PlayerDrivingInput drivingInput;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;

    void SendInputs(float accel, float brake, float steer, float handbrake, bool nitro);
    void Respawn();
    bool DetectControllerInput() const;
    // An on-screen camera button: the switch shows in the next frame's camera input.
    void RequestCameraSwitch() { cameraSwitchRequested_ = true; }

private:
    void DesktopReading(const InputManager& bindings);
    void MobileReading(const InputManager& bindings);
    // Forward speed in the car's own frame, metres per second (0 without a body).
    float LocalForwardSpeed() const;

    engine::Ref<engine::Rigidbody> body_;
    bool cameraSwitchRequested_ = false;
};

} // namespace Tolvex
