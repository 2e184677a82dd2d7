#pragma once
// Drift scoring: while the car slides sideways fast enough, points accrue and a multiplier
// climbs with the length of the slide. A slide is banked after a few seconds of driving
// straight or at the finish, and lost on a hard impact.
#include "platform/core/Component.h"

namespace engine {
class CarController;
}

namespace Tolvex {

class Statistics;

class DriftPointController : public engine::Component {
public:
    engine::Ref<Statistics> stats;
    engine::Ref<engine::Component> controller; // the car's own controller, when it has one
    engine::Ref<engine::GameObject> rigid;     // the car whose body moves
    bool drifting = false;
    float minDriftSpeed = 10;
    float driftSuccessTime = 3;
    float multiplyRate = 5;
    int maxMultiply = 10;
    int driftMultiplier = 1;
    float lastMultiply = 0;
    float totalDriftPoints = 0;
    float currentDriftPoints = 0;
    float currentDriftTime = 0;
    float bestDrift = 0;
    float longestDrift = 0;
    float driftSuccessCounter = 0;
    float lastcrash = 0;
    bool countedLastDrift = false;
    bool countedFinalDrift = false;

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // A contact with this relative speed, as the physics reports it.
    void Impact(float relativeSpeed);
    void SuccessfulDrift();
    void FailedDrift();
    void CountDriftMultiplier();
    // Speed in miles per hour.
    float SpeedMph() const;

private:
    engine::Ref<engine::CarController> car_;
};

} // namespace Tolvex
