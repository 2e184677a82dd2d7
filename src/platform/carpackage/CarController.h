#pragma once
// The car of the car package: a Rigidbody on four wheel colliders, an engine with a torque
// curve, an automatic gearbox, a differential, brakes with ABS, a handbrake, nitro, steering
// whose lock falls with speed, and driving aids. Each physics step it turns its inputs into
// wheel torques and steer angles; the wheels do the rest.
//
// Inputs come from the player's controls through CarPlayerInput, unless externalController is
// set (the AI, the replay or a script writes them). Without canControl the car ignores its
// inputs and holds itself with the handbrake (cars wait on the grid this way).
#include <array>
#include <cstdint>
#include <vector>

#include "platform/carpackage/CarSettings.h"
#include "platform/carpackage/WheelMounts.h"
#include "platform/core/Component.h"
#include "platform/core/Mathf.h"
#include "platform/core/Object.h"

namespace engine {

class Rigidbody;
class Transform;
class WheelCollider;

enum class CarDriveType { FWD = 0, RWD = 1, AWD = 2 };

// The physic material of the cars' bodies: painted panels slide over each other. With grippy
// bodies, a car struck side-on in the pack hooked onto the other's nose and was carried along
// sideways, its tyres dragged across the road, until it was respawned.
inline constexpr const char* kCarBodyMaterial = "Car Body";

class CarController final : public Component {
public:
    // --- what the game reads and writes ----------------------------------------------------
    bool canControl = true;
    bool externalController = false;
    float throttleInput = 0;  // 0..1
    float brakeInput = 0;     // 0..1; held full at a standstill it selects reverse
    float steerInput = 0;     // -1..1 (larger values are clamped)
    float handbrakeInput = 0; // 0..1
    float boostInput = 1;     // 1 when idle; above 1 multiplies the engine torque while NoS lasts
    float maxspeed = 200;     // km/h; the engine stops pulling here
    float NoS = 100;          // nitro amount, 100 full; drains while boosting under throttle
    float nosDrainRate = 20;  // nitro units per second of boosting
    bool lowBeamHeadLightsOn = false;

    // Read only (written each physics step).
    float speed = 0;         // km/h along the car's forward axis, negative when reversing
    int currentGear = 1;     // 1 .. number of gears; -1 in reverse
    int direction = 1;       // 1 forward, -1 reverse
    float engineRPM = 0;

    // --- wheels (found among the children at creation when not set) -----------------------
    Ref<WheelCollider> frontLeftWheelCollider, frontRightWheelCollider;
    Ref<WheelCollider> rearLeftWheelCollider, rearRightWheelCollider;

    // --- engine and gearbox ------------------------------------------------------------------
    float maxEngineTorque = 300; // newton metres at the peak of the curve
    float minEngineRPM = 900;
    float maxEngineRPM = 7000;
    // (rpm / maxEngineRPM, torque / maxEngineTorque), rising rpm.
    std::vector<Vector2> engineTorqueCurve{{0.1f, 0.6f}, {0.35f, 0.85f}, {0.65f, 1.0f}, {0.85f, 0.92f}, {1.0f, 0.75f}};
    float engineBraking = 0.12f; // share of maxEngineTorque that holds the car back off throttle
    std::vector<float> gearRatios{3.3f, 2.2f, 1.62f, 1.27f, 1.03f, 0.85f};
    float reverseGearRatio = 3.2f;
    // The final drive follows maxspeed: top gear reaches maxspeed x this at maxEngineRPM.
    float topGearHeadroom = 1.12f;
    float gearShiftUpRPM = 6300;
    float gearShiftDownRPM = 3000;
    float gearShiftingTime = 0.2f; // seconds without drive while a gear changes
    float drivetrainEfficiency = 0.9f;
    CarDriveType driveType = CarDriveType::RWD;
    float frontTorqueShare = 0.4f; // of an AWD car
    // 0 = open differential, 1 = close to locked: torque moves from the faster wheel of an axle.
    float limitedSlip = 0.3f;

    // --- brakes and steering ----------------------------------------------------------------
    float brakeTorque = 1800;      // per front wheel at full brake, newton metres
    float rearBrakeShare = 0.6f;   // rear wheels brake with this share of brakeTorque
    float handbrakeTorque = 5000;  // per rear wheel
    float maxReverseSpeed = 35;    // km/h
    float steerAngle = 38;         // degrees of lock at a standstill
    float highspeedsteerAngle = 9; // degrees of lock at highspeedsteerAngleAtspeed and beyond
    float highspeedsteerAngleAtspeed = 140; // km/h
    float steeringSpeed = 5;       // steer input units per second the front wheels follow

    // --- body ---------------------------------------------------------------------------------
    float dragCoefficient = 0.4f; // newtons per (m/s)^2 of air drag
    float downforce = 0.3f;       // newtons per (m/s)^2 pressing the car down
    float antiRollFront = 8000;   // newtons per unit of travel difference across the axle
    float antiRollRear = 5000;

    // What a physics step mostly leaves alone comes last, apart from what it reads.
    // Visual wheels, placed from the colliders each frame (optional).
    Ref<Transform> frontLeftWheelTransform, frontRightWheelTransform;
    Ref<Transform> rearLeftWheelTransform, rearRightWheelTransform;
    // --- the car's own driving aids, used when the settings do not override them -------------
    BehaviorType ownBehavior;

    Rigidbody* rigid() const { return rigid_; }
    // The final drive ratio for the current maxspeed.
    float finalDriveRatio() const;
    // The aids and grip in force now (the settings' preset, or ownBehavior).
    const BehaviorType& behavior() const;
    // Front left, front right, rear left, rear right (null where missing), without an
    // allocation: asked several times a step.
    std::array<WheelCollider*, 4> wheels() const;

    void Awake() override;
    void FixedUpdate() override;
    void Update() override;

private:
    struct Pedals {
        float drive, brake, steer, handbrake, boost;
    };
    Pedals ReadPedals();
    void ChooseDirection(const Pedals& raw);
    // Each takes the wheels and the handling preset FixedUpdate looked up once for the step.
    using Wheels = std::array<WheelCollider*, 4>;
    float EngineTorque(const Wheels& all, float drive, float boost, float dt);
    void DriveWheels(const Wheels& all, float wheelTorque, float handbrake, const BehaviorType& aids);
    void Brake(const Wheels& all, float pedal, float handbrake, const BehaviorType& aids);
    void Steer(const Wheels& all, float steer, float dt, const BehaviorType& aids);
    void ApplyGrip(const Wheels& all, const BehaviorType& aids);
    void FindWheels();
    // wheels(), kept between steps: its look-up reads a lifeline per wheel, a cold line each
    // among a big field. Looked up again once an object has gone or a wheel's reference has
    // been pointed elsewhere.
    const Wheels& LiveWheels();
    float FinalDriveRatio(const WheelCollider* wheel) const;

    Rigidbody* rigid_ = nullptr;
    Wheels wheelsKept_{};
    std::array<const WheelCollider*, 4> wheelsAimed_{};
    std::uint64_t wheelsGone_ = ~std::uint64_t{0};
    float steerNow_ = 0;
    float shiftTimer_ = 0;
    // What the traction control and ABS let through, per wheel (FL, FR, RL, RR).
    float tractionShare_[4] = {1, 1, 1, 1};
    float brakeShare_[4] = {1, 1, 1, 1};
    // Tyre stiffness as the car was built, before any preset's grip.
    // In place, not on the heap: read every step. None until Awake.
    std::array<Vector2, 4> baseStiffness_{};
    std::size_t baseStiffnessCount_ = 0;
    WheelMounts mounts_;
};

} // namespace engine
