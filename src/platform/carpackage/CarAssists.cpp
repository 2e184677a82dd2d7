#include "platform/carpackage/CarAssists.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/carpackage/CarController.h"
#include "platform/carpackage/WheelMounts.h"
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

// The world up axis and position of a car's wheels, each worked out at most once a step and
// only when asked for. Wheels hung alike (one parent, one local turn) share their up axis, and
// a wheel whose centre sits on its own origin mounts at its position: the same sums on the same
// numbers, so the answers are bit for bit the ones each wheel would work out alone.
class WheelFrames {
public:
    // `rootCar`: the car sits at the root of its scene.
    WheelFrames(const std::array<WheelCollider*, 4>& wheels, const WheelMounts& mounts, bool rootCar)
        : wheels_(wheels), mounts_(mounts), rootCar_(rootCar) {}

    Vector3 Up(int i) {
        if (hasUp_[i]) return up_[i];
        const Transform& t = wheels_[i]->transform();
        for (int j = 0; j < 4; ++j)
            if (hasUp_[j] && SameTurn(wheels_[j]->transform(), t)) return Keep(up_, hasUp_, i, up_[j]);
        return Keep(up_, hasUp_, i, t.up());
    }
    Vector3 Position(int i) {
        if (hasPosition_[i]) return position_[i];
        return Keep(position_, hasPosition_, i, wheels_[i]->transform().position());
    }
    // Hung from the car itself (a car at the root of its scene), with no turn of its own: the
    // car's frame is the wheel's, so its sums need no world pose of the wheel.
    bool Straight(int i) const { return rootCar_ && mounts_.onCar(i); }
    const WheelMounts& mounts() const { return mounts_; }
    Vector3 Mount(int i) {
        const WheelCollider& w = *wheels_[i];
        const Transform& t = w.transform();
        const Vector3 inParent = t.LocalToParent(w.center), origin = t.localPosition();
        if (std::memcmp(&inParent, &origin, sizeof inParent) == 0) return Position(i);
        return t.TransformPoint(w.center);
    }

private:
    static bool SameTurn(const Transform& a, const Transform& b) {
        const Quaternion qa = a.localRotation(), qb = b.localRotation();
        return a.parent() == b.parent() && std::memcmp(&qa, &qb, sizeof qa) == 0;
    }
    static Vector3 Keep(Vector3 (&values)[4], bool (&known)[4], int i, Vector3 v) {
        values[i] = v;
        known[i] = true;
        return v;
    }

    const std::array<WheelCollider*, 4>& wheels_;
    const WheelMounts& mounts_;
    const bool rootCar_;
    Vector3 up_[4], position_[4];
    bool hasUp_[4] = {}, hasPosition_[4] = {};
};

void AntiRoll(Rigidbody& rb, const Transform& car, Vector3 carUp, WheelFrames& frames,
              const std::array<WheelCollider*, 4>& wheels, int left, int right, float stiffness) {
    WheelCollider* l = wheels[left];
    WheelCollider* r = wheels[right];
    if (!l || !r || stiffness <= 0) return;
    const bool groundedL = l->isGrounded(), groundedR = r->isGrounded();
    const float force = (l->suspensionTravel() - r->suspensionTravel()) * stiffness;
    if (groundedL && groundedR && frames.Straight(left) && frames.Straight(right)) {
        // Equal and opposite pushes along one axis add up to no force, only the torque of the
        // couple: the force times the arm between the wheels crossed with the axis.
        const WheelMounts& m = frames.mounts();
        const Vector3 across = car.localRotation() * (car.localScale() * (m.localPosition(right) - m.localPosition(left)));
        rb.AddTorque(Vec::Cross(across, carUp) * force);
        return;
    }
    // The extended side is pulled down and the compressed side pushed up.
    if (groundedL) rb.AddForceAtPosition(frames.Up(left) * -force, frames.Position(left));
    if (groundedR) rb.AddForceAtPosition(frames.Up(right) * force, frames.Position(right));
}

float Wheelbase(const Transform& car, const std::array<WheelCollider*, 4>& w, WheelFrames& frames) {
    if (!w[0] || !w[1] || !w[2] || !w[3]) return 2.6f;
    if (car.localScale() == Vector3(1, 1, 1) && frames.Straight(0) && frames.Straight(1) && frames.Straight(2) &&
        frames.Straight(3)) {
        // Turning the car keeps lengths: measured in the car's own frame, where an unturned
        // wheel mounts at its position plus its scaled centre.
        const WheelMounts& m = frames.mounts();
        auto mount = [&](int i) { return m.localPosition(i) + m.localScale(i) * w[i]->center; };
        return std::max(Vec::Distance(0.5f * (mount(0) + mount(1)), 0.5f * (mount(2) + mount(3))), 0.5f);
    }
    const Vector3 front = 0.5f * (frames.Mount(0) + frames.Mount(1));
    const Vector3 rear = 0.5f * (frames.Mount(2) + frames.Mount(3));
    return std::max(Vec::Distance(front, rear), 0.5f);
}

} // namespace

void CarAssists::Apply(CarController& car, const BehaviorType& aids, float handbrake,
                       const std::array<WheelCollider*, 4>& wheels, WheelMounts& mounts) {
    Rigidbody* rbp = car.rigid();
    if (!rbp) return;
    Rigidbody& rb = *rbp;
    const Transform& t = car.transform();
    const Vector3 up = t.up(), forward = t.forward();
    const Vector3 v = rb.velocity();
    const float speed = Vec::Magnitude(v);
    int grounded = 0;
    for (const WheelCollider* w : wheels)
        if (w && w->isGrounded()) ++grounded;

    rb.AddForce(-v * speed * std::max(car.dragCoefficient, 0.0f));
    if (grounded > 0) rb.AddForce(-up * std::max(car.downforce, 0.0f) * speed * speed);
    mounts.Refresh(t, wheels);
    WheelFrames frames(wheels, mounts, !t.parent());
    AntiRoll(rb, t, up, frames, wheels, 0, 1, car.antiRollFront);
    AntiRoll(rb, t, up, frames, wheels, 2, 3, car.antiRollRear);
    if (grounded < 2) return;

    const float yawRate = Vec::Dot(rb.angularVelocity(), up);
    const float yawInertia = rb.inertiaTensor().y;
    const float forwardSpeed = Vec::Dot(v, forward);
    if (aids.ESP && handbrake < 0.1f && speed > 3) {
        const float steer = wheels[0] ? wheels[0]->steerAngle * Mathf::Deg2Rad : 0.0f;
        // The yaw rate the steering asks for, no more than the tyres can give (about 1.2 g).
        const float cap = 1.2f * 9.81f / std::max(speed, 1.0f);
        const float wanted = Mathf::Clamp(forwardSpeed * std::tan(steer) / Wheelbase(t, wheels, frames), -cap, cap);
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
