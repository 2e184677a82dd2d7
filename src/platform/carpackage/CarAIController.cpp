#include "platform/carpackage/CarAIController.h"

#include <algorithm>
#include <cmath>

#include "platform/carpackage/AIWaypointsContainer.h"
#include "platform/carpackage/CarController.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

namespace {

float BearingDegrees(const Transform& from, Vector3 target) {
    const Vector3 local = from.InverseTransformPoint(target);
    return std::atan2(local.x, local.z) * Mathf::Rad2Deg;
}

} // namespace

float CarAIController::ObstacleLimit(const CarController& car, Vector3 target) const {
    const Transform& self = car.transform();
    PhysicsWorld& physics = PhysicsWorld::Of(*car.gameObject().world());
    float limit = Mathf::Infinity;
    // Rays from the middle and both sides of the car, straight on and halfway toward the
    // waypoint, so that a bend does not hide what stands in the road. Only bodies count: the
    // road itself may rise into a ray.
    const Vector3 middle = self.position() + self.up() * 0.6f;
    Vector3 toTarget = Vec::Normalized(Vec::ProjectOnPlane(target - middle, self.up()));
    if (Vec::Dot(toTarget, self.forward()) <= 0) toTarget = self.forward();
    for (const Vector3 ray : {self.forward(), Vec::Normalized(self.forward() + toTarget)})
        for (const float side : {0.0f, -0.8f, 0.8f}) {
            const Vector3 origin = middle + self.right() * side;
            RaycastHit hit;
            if (!physics.RaycastBody(origin, ray, hit, obstacleDistance, car.rigid())) continue;
            // The speed from which a firm stop (5 m/s^2) ends a few metres short of it.
            const float room = std::max(hit.distance - 6.0f, 0.0f);
            limit = std::min(limit, std::sqrt(2 * 5.0f * room) * 3.6f);
        }
    return limit;
}

void CarAIController::Awake() {
    car_ = GetComponent<CarController>();
    if (car_) car_->externalController = true;
}

void CarAIController::FixedUpdate() {
    CarController* car = car_.get();
    if (!car || !waypointsContainer || !car->canControl) return;
    const std::vector<Transform*> points = waypointsContainer->Points();
    if (points.empty()) return;
    const int n = static_cast<int>(points.size());
    currentWaypointIndex = ((currentWaypointIndex % n) + n) % n;

    const Transform& self = car->transform();
    Vector3 flat = points[currentWaypointIndex]->position() - self.position();
    flat.y = 0;
    if (Vec::Magnitude(flat) < nextWaypointPassRadius) currentWaypointIndex = (currentWaypointIndex + 1) % n;
    const Vector3 target = points[currentWaypointIndex]->position();
    const Vector3 next = points[(currentWaypointIndex + 1) % n]->position();

    const float bearing = BearingDegrees(self, target);
    // Slow for the bend at the coming waypoint as well as for the one being turned into.
    const float bend = std::max(std::fabs(bearing), std::fabs(BearingDegrees(self, next)) * 0.5f);
    float wanted = std::min(maximumSpeed, car->maxspeed) * Mathf::Lerp(1.0f, 0.4f, bend / 90.0f);

    // What stands ahead is looked for five times a second; the limit holds in between.
    if (!stopForObstacles) obstacleLimit_ = Mathf::Infinity;
    else if (steps_++ % 5 == 0) obstacleLimit_ = ObstacleLimit(*car, target);
    wanted = std::min(wanted, obstacleLimit_);

    const float error = wanted - car->speed;
    car->throttleInput = Mathf::Clamp01(error / 10.0f);
    car->brakeInput = Mathf::Clamp01(-error / 10.0f);
    car->steerInput = Mathf::Clamp(bearing * steerSensitivity, -1.0f, 1.0f);
    car->handbrakeInput = 0;
}

} // namespace engine
