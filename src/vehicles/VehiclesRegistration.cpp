/*
 * Describes the driver, input and on-screen button types to the engine's registry, pairing a text
 * name with a member pointer for each value that scene data may set. RegisterVehicleTypes adds the
 * computer driver and then calls RegisterPlayerInputTypes, which can also be called by itself for
 * the player's side. A member absent from these lists keeps its default from the class or is
 * worked out at run time. Enum value names are declared by position, so their order has to follow
 * the enum.
 */
#include "vehicles/VehiclesRegistration.h"

#include "platform/core/Registry.h"
#include "platform/input/InputRegistration.h"
#include "vehicles/InputManager.h"
#include "vehicles/MobileControlManager.h"
#include "vehicles/OpponentControl.h"
#include "vehicles/PlayerCarControls.h"
#include "vehicles/PlayerControl.h"
#include "vehicles/UIButton.h"

void RegisterVehicleTypes() {
    using engine::Registry;
    using Tolvex::OpponentControl;

    // Position gives the value: FollowingPath is 0 and Overtaking is 1, as in the enum.
    engine::EnumNames::Declare(typeid(Tolvex::AiState), {"FollowingPath", "Overtaking"});
    // Only the tuning is scene data; the driving state starts afresh in every copied car.
    Registry::Get()
        .Component<OpponentControl>("Tolvex.OpponentControl")
        .Field("difficulty", &OpponentControl::difficulty)
        .Field("accelerationSensitivity", &OpponentControl::accelerationSensitivity)
        .Field("accelerationWander", &OpponentControl::accelerationWander)
        .Field("brakeSensitivity", &OpponentControl::brakeSensitivity)
        .Field("steerSensitivity", &OpponentControl::steerSensitivity)
        .Field("avoidanceSensitivity", &OpponentControl::avoidanceSensitivity)
        .Field("maxWanderDistance", &OpponentControl::maxWanderDistance)
        .Field("wanderRate", &OpponentControl::wanderRate)
        .Field("cautionSpeed", &OpponentControl::cautionSpeed)
        .Field("overtakeStrength", &OpponentControl::overtakeStrength)
        .Field("nitroProbability", &OpponentControl::nitroProbability)
        .Field("cautionAngle", &OpponentControl::cautionAngle)
        .Field("cautionAmount", &OpponentControl::cautionAmount)
        .Field("maxOvertakeTime", &OpponentControl::maxOvertakeTime)
        .Field("randomBehaviour", &OpponentControl::randomBehaviour)
        .Field("forwardDistance", &OpponentControl::forwardDistance)
        .Field("forwardLateralDistance", &OpponentControl::forwardLateralDistance)
        .Field("sidewayDistance", &OpponentControl::sidewayDistance)
        .Field("angleDistance", &OpponentControl::angleDistance)
        .Field("sensorHeight", &OpponentControl::sensorHeight)
        .Field("respawnTime", &OpponentControl::respawnTime);
    // One call to this function therefore covers the player's types too.
    RegisterPlayerInputTypes();
}

void RegisterPlayerInputTypes() {
    using engine::Registry;
    using namespace Tolvex;

    engine::RegisterInputTypes(); // key names in the keyboard bindings
    // Each list follows its enum from 0 without gaps, so "Automatic" in third place stands for 2.
    // A value inserted into an enum must be inserted at the same place here, or the names after it
    // shift.
    engine::EnumNames::Declare(typeid(InputTypes), {"Desktop", "Mobile", "Automatic"});
    engine::EnumNames::Declare(typeid(InputController), {"Keyboard", "XboxController"});
    engine::EnumNames::Declare(typeid(MobileSteerType), {"TiltToSteer", "TouchSteer"});
    // Nine names for the values 0 to 8; "Pause" comes last as 8.
    engine::EnumNames::Declare(typeid(ButtonAction), {"Accelerate", "Brake", "Handbrake", "SteerLeft", "SteerRight",
                                                      "Nitro", "SwitchCamera", "Respawn", "Pause"});
    Registry& r = Registry::Get();
    // The binding sets are records because they are not components of their own but values held
    // inside InputManager, registered further down. Each name is tied to its own member, so
    // listing orbitYaxis before orbitXaxis swaps nothing.
    r.Record<KeyboardInput>("Tolvex.KeyboardInput")
        .Field("verticalAxis", &KeyboardInput::verticalAxis)
        .Field("horizontalAxis", &KeyboardInput::horizontalAxis)
        .Field("handbrakeAxis", &KeyboardInput::handbrakeAxis)
        .Field("nitroKey", &KeyboardInput::nitroKey)
        .Field("respawnKey", &KeyboardInput::respawnKey)
        .Field("pauseKey", &KeyboardInput::pauseKey)
        .Field("switchCamera", &KeyboardInput::switchCamera)
        .Field("cameraLookLEFT", &KeyboardInput::cameraLookLEFT)
        .Field("cameraLookRIGHT", &KeyboardInput::cameraLookRIGHT)
        .Field("cameraLookBACK", &KeyboardInput::cameraLookBACK)
        .Field("orbitYaxis", &KeyboardInput::orbitYaxis)
        .Field("orbitXaxis", &KeyboardInput::orbitXaxis);
    // Unlike the keyboard, the gamepad has a second axis for the brake, and its handbrake is a
    // button instead of an axis.
    r.Record<XboxControllerInput>("Tolvex.XboxControllerInput")
        .Field("verticalAxis", &XboxControllerInput::verticalAxis)
        .Field("negativeVerticalAxis", &XboxControllerInput::negativeVerticalAxis)
        .Field("horizontalAxis", &XboxControllerInput::horizontalAxis)
        .Field("handbrakeButton", &XboxControllerInput::handbrakeButton)
        .Field("nitroButton", &XboxControllerInput::nitroButton)
        .Field("respawnButton", &XboxControllerInput::respawnButton)
        .Field("pauseButton", &XboxControllerInput::pauseButton)
        .Field("switchCamera", &XboxControllerInput::switchCamera)
        .Field("cameraLookLEFT", &XboxControllerInput::cameraLookLEFT)
        .Field("cameraLookRIGHT", &XboxControllerInput::cameraLookRIGHT)
        .Field("cameraLookBACK", &XboxControllerInput::cameraLookBACK)
        .Field("orbitYaxis", &XboxControllerInput::orbitYaxis)
        .Field("orbitXaxis", &XboxControllerInput::orbitXaxis);
    // These fields refer to on-screen buttons, and PlayerControl's touch steering copes with
    // either steering button being unset.
    r.Record<MobileInput>("Tolvex.MobileInput")
        .Field("accelerate", &MobileInput::accelerate)
        .Field("brake", &MobileInput::brake)
        .Field("handBrake", &MobileInput::handBrake)
        .Field("nitro", &MobileInput::nitro)
        .Field("steerRight", &MobileInput::steerRight)
        .Field("steerLeft", &MobileInput::steerLeft);
    r.Component<InputManager>("Tolvex.InputManager")
        .Field("keyboardInput", &InputManager::keyboardInput)
        .Field("xboxControllerInput", &InputManager::xboxControllerInput)
        .Field("mobileInput", &InputManager::mobileInput)
        .Field("dontDestroyOnLoad", &InputManager::dontDestroyOnLoad);
    // The autoAcceleration given here holds only until Start reads the stored preference over it.
    // The camera and driving input structs are left out because they are run-time output.
    r.Component<PlayerControl>("Tolvex.PlayerControl")
        .Field("inputType", &PlayerControl::inputType)
        .Field("inputController", &PlayerControl::inputController)
        .Field("autoDetect", &PlayerControl::autoDetect)
        .Field("mobileSteerType", &PlayerControl::mobileSteerType)
        .Field("autoAcceleration", &PlayerControl::autoAcceleration);
    r.Component<MobileControlManager>("Tolvex.MobileControlManager")
        .Field("playerControl", &MobileControlManager::playerControl)
        .Field("touchPanel", &MobileControlManager::touchPanel)
        .Field("tiltPanel", &MobileControlManager::tiltPanel);
    // onClick is left out, being a function set at run time. A saved inputValue is only a starting
    // point: at 0.6, unpressed and with sensitivity 1.5, Update brings it to 0 in 0.4 seconds.
    r.Component<UIButton>("Tolvex.UIButton")
        .Field("buttonAction", &UIButton::buttonAction)
        .Field("inputValue", &UIButton::inputValue)
        .Field("inputSensitivity", &UIButton::inputSensitivity)
        .Field("buttonPressed", &UIButton::buttonPressed);
    // automaticAcceleration_ is left out because OnEnable works it out from the stored settings.
    r.Component<PlayerCarControls>("Tolvex.PlayerCarControls").Field("nitroBoost", &PlayerCarControls::nitroBoost);
}
