#pragma once
// The package's own driver, for traffic: follows a waypoint container round and round at a
// moderate speed, slows for corners and for anything close ahead. Without a container it
// writes nothing (a racer's own driver feeds the car then).
#include "platform/core/Component.h"
#include "platform/core/Mathf.h"
#include "platform/core/Object.h"

namespace engine {

class AIWaypointsContainer;
class CarController;

class CarAIController final : public Component {
public:
    Ref<AIWaypointsContainer> waypointsContainer;
    int currentWaypointIndex = 0;
    float nextWaypointPassRadius = 8; // metres
    float maximumSpeed = 90;          // km/h, never above the car's own maxspeed
    float steerSensitivity = 1.0f / 35.0f; // steer per degree toward the waypoint
    bool stopForObstacles = true;
    float obstacleDistance = 30;      // metres looked ahead for other bodies

    void Awake() override;
    void FixedUpdate() override;

private:
    // The speed (km/h) from which the car can still stop short of the nearest body ahead.
    float ObstacleLimit(const CarController& car, Vector3 target) const;

    Ref<CarController> car_;
    float obstacleLimit_ = Mathf::Infinity;
    long long steps_ = 0;
};

} // namespace engine
