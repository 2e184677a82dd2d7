#pragma once
// The driver of a computer-controlled racer. It never simulates the car: each physics step it
// aims at the racer's route target (plus a slow sideways wander, or an overtaking offset),
// picks a throttle from a speed that drops in corners, and writes throttle, brake and steer
// into the car's controller. Each frame it sweeps seven rays for obstacles and racers, steers
// away from racers alongside, starts overtakes, and recovers from being stuck by reversing and
// then by a respawn.
//
// The sweep's flags and avoidance steer describe the latest frame only; the physics steps that
// follow read them.
#include <cstdint>

#include "common/RaceTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Mathf.h"
#include "platform/core/Noise.h"
#include "platform/core/Object.h"
#include "platform/physics/PhysicsTypes.h"

namespace engine {
class CarController;
struct RaycastHit;
class Rigidbody;
} // namespace engine

namespace Tolvex {

class Statistics;

enum class AiState { FollowingPath = 0, Overtaking = 1 };

class OpponentControl : public engine::Component {
public:
    // --- settings (scene data) ---------------------------------------------------------------
    AiDifficulty difficulty = AiDifficulty::Meduim;
    float accelerationSensitivity = 1;
    float accelerationWander = 0.1f;
    // Not scene data: only RandomizeAIBehaviour changes it.
    float accelerationFluctationRate = 0.5f;
    float brakeSensitivity = 1;
    float steerSensitivity = 0.01f;
    float avoidanceSensitivity = 0.1f;
    float maxWanderDistance = 3;
    float wanderRate = 0.1f;
    float cautionSpeed = 0.3f;
    float overtakeStrength = 1.5f;
    float nitroProbability = 0.5f;
    float cautionAngle = 45;
    float cautionAmount = 30;
    float maxOvertakeTime = 5;
    bool randomBehaviour = true;
    float forwardDistance = 18;
    float forwardLateralDistance = 1.5f;
    float sidewayDistance = 2.5f;
    float angleDistance = 8;
    float sensorHeight = 0;
    float respawnTime = 10;

    // --- run-time state ----------------------------------------------------------------------
    AiState aiState = AiState::FollowingPath;
    engine::Ref<Statistics> stats;
    // The kit's own car and motorbike controllers plug in beside this one; cars of this game
    // carry only the package's.
    engine::Ref<engine::CarController> package_controller;
    engine::Ref<engine::Rigidbody> rigid;
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::GameObject> overtakeTarget;
    engine::Vector3 offsetTargetPos{0, 0, 0};
    engine::Vector3 steerVector{0, 0, 0};
    float newSteer = 0;
    float avoidanceSteer = 0;
    float avoidOffset = 0;
    float randomValue = 0;
    float requiredSpeed = 0;
    float aproachingAngle = 0;
    float spinningAngle = 0;
    float cautionRequired = 0;
    float throttleSensitvity = 0;
    float throttle = 0;
    float targetAngle = 0;
    float stuckTimer = 0;
    float reverseTimer = 0;
    float topSpeed = 0;
    float currentSpeed = 0;
    float brakeSpeed = 50;
    float overtakeCounter = 0;
    bool overtakeNow = false;
    bool reverse = false;
    bool somethingFront = false;
    bool somethingLeft = false;
    bool somethingRight = false;
    bool brakezone = false;

    // --- engine moments ----------------------------------------------------------------------
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // --- driving -----------------------------------------------------------------------------
    void SetDifficulty(AiDifficulty d);
    void RandomizeAIBehaviour();
    // Speed and speed limit from the vehicle (or the brake speed), as each physics step reads them.
    void ReadVehicleState();
    void NavigateAi();
    void FeedInput(float motor, float brake, float steer);
    void AttemptOvertake();
    void EndOvertake();
    void CheckIfStuck();
    void Reverse();
    void RespawnRacer();
    void UseNitro(float time);
    static float PositionDifference(engine::Vector3 a, engine::Vector3 b);

    // --- sensing -----------------------------------------------------------------------------
    void Sensors();
    // What one sweep ray does with the object it met: raises its flag, and for a racer starts
    // an overtake (ray 1) or sets the avoidance steer (rays 4 to 7). `ray` counts from 1.
    void SensorHit(int ray, engine::GameObject& hit);
    // A bump into another racer ahead starts an overtake.
    void ContactWith(engine::GameObject& other);
    // Draws against nitroProbability; true when the draw called for a burst (UseNitro(5)).
    bool EnterNitroZone();
    void StayInVolume(engine::GameObject& volume);
    void LeaveVolume(engine::GameObject& volume);

    // The ray met the road itself (rising ahead, or banked beside the car) rather than
    // something in the way: the rays run along the car, about half a metre up, so any climb
    // ahead crosses them. Such a hit raises no flag.
    static bool IsRoadAhead(const engine::RaycastHit& hit, const engine::GameObject& met);

    // The object is a racer the driver reacts to: its root carries Statistics and it is not
    // passing through the field after a respawn or knockout.
    static bool IsRacer(const engine::GameObject& object);

private:
    // The tests above with OnRacer (the object's root carries Statistics) already known: the
    // sweep asks it once per hit.
    static bool OnRacer(const engine::GameObject& object);
    static bool IsRoadAhead(float normalY, bool onRacer);
    static bool IsRacer(const engine::GameObject& object, bool onRacer);
    // SensorHit for a hit known to be, or not to be, a racer.
    void React(int ray, engine::GameObject& hit, bool racer);

    engine::Routine OvertakeSteps();
    engine::Routine ReverseSteps();
    // Steer from the aim point's angle: saturating, mirrored when the car moves backwards.
    float SteerFor(float angleDegrees) const;

    // The line's wander and the throttle's fluctuation, each sampled a step apart on this
    // driver's own row of the noise.
    engine::Noise::PerlinRow wanderNoise_, throttleNoise_;

    // The other cars near the last sweep, kept to spare an allocation each frame.
    engine::MovingNearby nearCars_;
    // The scenery around the sweep, kept over the frames the car takes to leave it.
    engine::StillNearby scenery_;

    // What the rays of the last sweep met, and what they were cast from. A frame without a
    // physics step in between sweeps an unchanged world from the same pose: the same rays give
    // the same answers, so they are taken from here.
    struct SweepMemo {
        struct Ray {
            bool cast = false;
            engine::GameObject* met = nullptr; // null when it met nothing
            float normalY = 0;
        };
        bool valid = false;
        std::uint64_t version = 0;
        bool hitsTriggers = false, still = false, noneNear = false;
        const engine::Rigidbody* own = nullptr;
        engine::Vector3 origin{0, 0, 0}, up{0, 0, 0}, forward{0, 0, 0}, right{0, 0, 0};
        float lengths[4] = {};
        Ray rays[7];
    };
    SweepMemo sweepMemo_;
    // The box of the sweep's rays in the car's plane (x across, z along), for the lengths
    // it was worked out for; `any` is false when no ray is long enough to cast.
    struct FanBox {
        bool known = false, any = false;
        float lengths[4] = {};
        float x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    };
    FanBox fanBox_;
};

} // namespace Tolvex
