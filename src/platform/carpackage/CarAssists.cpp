#include "platform/carpackage/CarAssists.h"

#include <algorithm>
#include <cmath>

#include "platform/carpackage/CarController.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace engine {

namespace {

// Yaw error (rad/s) the stability aid tolerates before it acts.
constexpr float kYawTolerance = 0.05f;
// How many times per second the stability aid would cancel the remaining error.
constexpr float kYawCorrectionRate = 8;

void AntiRoll(Rigidbody& rb, WheelCollider* left, WheelCollider* right, float stiffness) {
    if (!left || !right || stiffness <= 0) return;
    const bool groundedL = left->isGrounded(), groundedR = right->isGrounded();
    const float force = (left->suspensionTravel() - right->suspensionTravel()) * stiffness;
    // The extended side is pulled down and the compressed side pushed up.
    if (groundedL) rb.AddForceAtPosition(left->transform().up() * -force, left->transform().position());
    if (groundedR) rb.AddForceAtPosition(right->transform().up() * force, right->transform().position());
}

Vector3 Mount(const WheelCollider* w) { return w->transform().TransformPoint(w->center); }

float Wheelbase(const CarController& car) {
    const auto w = car.wheels();
    if (!w[0] || !w[1] || !w[2] || !w[3]) return 2.6f;
    const Vector3 front = 0.5f * (Mount(w[0]) + Mount(w[1]));
    const Vector3 rear = 0.5f * (Mount(w[2]) + Mount(w[3]));
    return std::max(Vec::Distance(front, rear), 0.5f);
}

} // namespace

void CarAssists::Apply(CarController& car, const BehaviorType& aids, float handbrake) {
    Rigidbody* rbp = car.rigid();
    if (!rbp) return;
    Rigidbody& rb = *rbp;
    const Transform& t = car.transform();
    const Vector3 up = t.up(), forward = t.forward();
    const Vector3 v = rb.velocity();
    const float speed = Vec::Magnitude(v);
    const auto wheels = car.wheels();
    int grounded = 0;
    for (const WheelCollider* w : wheels)
        if (w && w->isGrounded()) ++grounded;

    rb.AddForce(-v * speed * std::max(car.dragCoefficient, 0.0f));
    if (grounded > 0) rb.AddForce(-up * std::max(car.downforce, 0.0f) * speed * speed);
    AntiRoll(rb, wheels[0], wheels[1], car.antiRollFront);
    AntiRoll(rb, wheels[2], wheels[3], car.antiRollRear);
    if (grounded < 2) return;

    const float yawRate = Vec::Dot(rb.angularVelocity(), up);
    const float yawInertia = rb.inertiaTensor().y;
    const float forwardSpeed = Vec::Dot(v, forward);
    if (aids.ESP && handbrake < 0.1f && speed > 3) {
        const float steer = wheels[0] ? wheels[0]->steerAngle * Mathf::Deg2Rad : 0.0f;
        // The yaw rate the steering asks for, no more than the tyres can give (about 1.2 g).
        const float cap = 1.2f * 9.81f / std::max(speed, 1.0f);
        const float wanted = Mathf::Clamp(forwardSpeed * std::tan(steer) / Wheelbase(car), -cap, cap);
        const float error = yawRate - wanted;
        const float excess = std::copysign(std::max(std::fabs(error) - kYawTolerance, 0.0f), error);
        rb.AddTorque(up * (-Mathf::Clamp01(aids.ESPStrength) * yawInertia * excess * kYawCorrectionRate));
    }
    if (aids.angularDragHelper)
        rb.AddTorque(up * (-std::max(aids.angularDragHelperStrength, 0.0f) * yawInertia * yawRate *
                           std::min(speed / 20.0f, 2.0f)));
    if (aids.steeringHelper && handbrake < 0.1f && forwardSpeed > 1) {
        // Turn the ground velocity part of the way toward the heading, keeping its size.
        const Vector3 vertical = up * Vec::Dot(v, up);
        const Vector3 flat = v - vertical;
        const float angle = Vec::SignedAngle(flat, Vec::ProjectOnPlane(forward, up), up);
        const float share = Mathf::Clamp01(aids.steeringHelperStrength * Time::deltaTime() * 10);
        rb.SetVelocity(Quat::AngleAxis(angle * share, up) * flat + vertical);
    }
}

} // namespace engine
