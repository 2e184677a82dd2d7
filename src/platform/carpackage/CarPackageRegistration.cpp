/*
 * Gives the registry string names for the car package's enums, records and components, and ties
 * each field name to a C++ member. Everything happens in one function, which runs the physics,
 * render and audio registrations first, then declares the enum names, then the two records, and
 * last the components. The strings are separate from the C++ names: renaming a member leaves its
 * string as it is, and changing a string changes what a lookup by name has to ask for. A new field
 * stays unknown to the registry until it gets a line here.
 */
#include "platform/carpackage/CarPackageRegistration.h"

#include "platform/audio/AudioRegistration.h"
#include "platform/audio/AudioSource.h"
#include "platform/carpackage/AIWaypointsContainer.h"
#include "platform/carpackage/CarAIController.h"
#include "platform/carpackage/CarAudio.h"
#include "platform/carpackage/CarController.h"
#include "platform/carpackage/CarLight.h"
#include "platform/carpackage/CarSceneManager.h"
#include "platform/carpackage/CarSettings.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsRegistration.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/RenderRegistration.h"

namespace engine {

void RegisterCarPackageTypes() {
    RegisterPhysicsTypes();
    RegisterRenderTypes(); // the cars are drawn
    RegisterAudioTypes();  // and heard
    // Only names are passed, with no numbers, so a name's place in the list is what ties it to a
    // value. CarLightType shows the match: HeadLight is 0, BrakeLight 1 and ReverseLight 2, in the
    // same order as its names below. A value added in the middle of an enum must go into the same
    // place here.
    EnumNames::Declare(typeid(CarDriveType), {"FWD", "RWD", "AWD"});
    EnumNames::Declare(typeid(ControllerType), {"Keyboard", "Mobile", "Gamepad", "Custom"});
    EnumNames::Declare(typeid(MobileController), {"TouchScreen", "Tilt", "SteeringWheel", "Joystick"});
    EnumNames::Declare(typeid(Units), {"KMH", "MPH"});
    EnumNames::Declare(typeid(CarLightType), {"HeadLight", "BrakeLight", "ReverseLight"});

    Registry& r = Registry::Get();
    // ESP and the steering, traction and angular drag helpers each have a switch and a separate
    // strength; ABS and TCS have just the switch. Keep both halves of a pair registered, or one
    // could be reached by name without the other.
    r.Record<BehaviorType>("BehaviorType")
        .Field("behaviorName", &BehaviorType::behaviorName)
        .Field("ABS", &BehaviorType::ABS)
        .Field("TCS", &BehaviorType::TCS)
        .Field("ESP", &BehaviorType::ESP)
        .Field("ESPStrength", &BehaviorType::ESPStrength)
        .Field("steeringHelper", &BehaviorType::steeringHelper)
        .Field("steeringHelperStrength", &BehaviorType::steeringHelperStrength)
        .Field("tractionHelper", &BehaviorType::tractionHelper)
        .Field("tractionHelperStrength", &BehaviorType::tractionHelperStrength)
        .Field("angularDragHelper", &BehaviorType::angularDragHelper)
        .Field("angularDragHelperStrength", &BehaviorType::angularDragHelperStrength)
        .Field("forwardGrip", &BehaviorType::forwardGrip)
        .Field("sidewaysGrip", &BehaviorType::sidewaysGrip)
        .Field("rearSidewaysGrip", &BehaviorType::rearSidewaysGrip);
    r.Record<CarSettings>("CarSettings")
        .Field("controllerType", &CarSettings::controllerType)
        .Field("mobileController", &CarSettings::mobileController)
        .Field("units", &CarSettings::units)
        .Field("overrideBehavior", &CarSettings::overrideBehavior)
        .Field("behaviorSelectedIndex", &CarSettings::behaviorSelectedIndex)
        .Field("behaviorTypes", &CarSettings::behaviorTypes);

    // The list mixes tuning with running state such as the inputs and NoS, and with the references
    // to wheel colliders and wheel transforms that BuildCar fills in. `direction`, which CarLight
    // reads, is not listed, so it can't be reached by name. The shift points are fields of their
    // own: BuildCar derives them from maxEngineRPM once, so raising that field from 7000 to 8000
    // through the registry leaves the upward shift at 6300 until it is changed too. Mass, springs
    // and tyre grip are absent because BuildCar puts them on the rigidbody and the wheel
    // colliders.
    r.Component<CarController>("CarController")
        .Field("canControl", &CarController::canControl)
        .Field("externalController", &CarController::externalController)
        .Field("throttleInput", &CarController::throttleInput)
        .Field("brakeInput", &CarController::brakeInput)
        .Field("steerInput", &CarController::steerInput)
        .Field("handbrakeInput", &CarController::handbrakeInput)
        .Field("boostInput", &CarController::boostInput)
        .Field("maxspeed", &CarController::maxspeed)
        .Field("NoS", &CarController::NoS)
        .Field("nosDrainRate", &CarController::nosDrainRate)
        .Field("lowBeamHeadLightsOn", &CarController::lowBeamHeadLightsOn)
        .Field("frontLeftWheelCollider", &CarController::frontLeftWheelCollider)
        .Field("frontRightWheelCollider", &CarController::frontRightWheelCollider)
        .Field("rearLeftWheelCollider", &CarController::rearLeftWheelCollider)
        .Field("rearRightWheelCollider", &CarController::rearRightWheelCollider)
        .Field("frontLeftWheelTransform", &CarController::frontLeftWheelTransform)
        .Field("frontRightWheelTransform", &CarController::frontRightWheelTransform)
        .Field("rearLeftWheelTransform", &CarController::rearLeftWheelTransform)
        .Field("rearRightWheelTransform", &CarController::rearRightWheelTransform)
        .Field("maxEngineTorque", &CarController::maxEngineTorque)
        .Field("minEngineRPM", &CarController::minEngineRPM)
        .Field("maxEngineRPM", &CarController::maxEngineRPM)
        .Field("engineTorqueCurve", &CarController::engineTorqueCurve)
        .Field("engineBraking", &CarController::engineBraking)
        .Field("gearRatios", &CarController::gearRatios)
        .Field("reverseGearRatio", &CarController::reverseGearRatio)
        .Field("topGearHeadroom", &CarController::topGearHeadroom)
        .Field("gearShiftUpRPM", &CarController::gearShiftUpRPM)
        .Field("gearShiftDownRPM", &CarController::gearShiftDownRPM)
        .Field("gearShiftingTime", &CarController::gearShiftingTime)
        .Field("drivetrainEfficiency", &CarController::drivetrainEfficiency)
        .Field("driveType", &CarController::driveType)
        .Field("frontTorqueShare", &CarController::frontTorqueShare)
        .Field("limitedSlip", &CarController::limitedSlip)
        .Field("brakeTorque", &CarController::brakeTorque)
        .Field("rearBrakeShare", &CarController::rearBrakeShare)
        .Field("handbrakeTorque", &CarController::handbrakeTorque)
        .Field("maxReverseSpeed", &CarController::maxReverseSpeed)
        .Field("steerAngle", &CarController::steerAngle)
        .Field("highspeedsteerAngle", &CarController::highspeedsteerAngle)
        .Field("highspeedsteerAngleAtspeed", &CarController::highspeedsteerAngleAtspeed)
        .Field("steeringSpeed", &CarController::steeringSpeed)
        .Field("dragCoefficient", &CarController::dragCoefficient)
        .Field("downforce", &CarController::downforce)
        .Field("antiRollFront", &CarController::antiRollFront)
        .Field("antiRollRear", &CarController::antiRollRear)
        .Field("ownBehavior", &CarController::ownBehavior);
    // The current waypoint index is registered beside the settings, so the registry reaches the
    // place on the route as well as the tuning.
    r.Component<CarAIController>("CarAIController")
        .Field("waypointsContainer", &CarAIController::waypointsContainer)
        .Field("currentWaypointIndex", &CarAIController::currentWaypointIndex)
        .Field("nextWaypointPassRadius", &CarAIController::nextWaypointPassRadius)
        .Field("maximumSpeed", &CarAIController::maximumSpeed)
        .Field("steerSensitivity", &CarAIController::steerSensitivity)
        .Field("stopForObstacles", &CarAIController::stopForObstacles)
        .Field("obstacleDistance", &CarAIController::obstacleDistance);
    r.Component<AIWaypointsContainer>("AIWaypointsContainer").Field("waypoints", &AIWaypointsContainer::waypoints);
    // The lamp's controller reference and its intensity are left out. Awake finds the controller
    // again from the lamp's parents, and the intensity starts at 0, so a lamp made from these two
    // fields fades up from dark.
    r.Component<CarLight>("CarLight").Field("lightType", &CarLight::lightType).Field("inertia", &CarLight::inertia);
    // Registered by name alone, without fields. The player's car it holds is therefore not
    // reachable here and has to be set through RegisterPlayerVehicle.
    r.Component<CarSceneManager>("CarSceneManager");
    // AddSounds fills in the three sources only. The ten values after them keep the component's
    // own defaults on a car from BuildCar, unless something sets them later.
    r.Component<CarAudio>("CarAudio")
        .Field("engineSound", &CarAudio::engineSound)
        .Field("skidSound", &CarAudio::skidSound)
        .Field("nitroSound", &CarAudio::nitroSound)
        .Field("minEnginePitch", &CarAudio::minEnginePitch)
        .Field("maxEnginePitch", &CarAudio::maxEnginePitch)
        .Field("gearPitchStep", &CarAudio::gearPitchStep)
        .Field("idleEngineVolume", &CarAudio::idleEngineVolume)
        .Field("maxEngineVolume", &CarAudio::maxEngineVolume)
        .Field("skidSlipStart", &CarAudio::skidSlipStart)
        .Field("skidSlipFull", &CarAudio::skidSlipFull)
        .Field("maxSkidVolume", &CarAudio::maxSkidVolume)
        .Field("nitroVolume", &CarAudio::nitroVolume)
        .Field("volumeChangeRate", &CarAudio::volumeChangeRate);
}

} // namespace engine
