#pragma once
// A wheel of a body: a ray-cast suspension and a tyre. The wheel hangs from its object's
// position (plus center) along the object's down axis; at full extension its centre is
// suspensionDistance below that point. Each physics step it finds the ground, pushes the body
// up with its spring and damper, and turns wheel spin and sliding into tyre forces through its
// forward and sideways friction curves. It needs a Rigidbody on its object or above it.
#include <cstddef>
#include <new>

#include "platform/physics/Collider.h"
#include "platform/physics/WheelTypes.h"

namespace engine {

struct WheelState;

class WheelCollider final : public Collider {
public:
    Vector3 center{0, 0, 0};
    float radius = 0.5f;
    float mass = 20;               // of the wheel; with the radius it gives the spin inertia
    float wheelDampingRate = 0.25f; // newton metres per radian per second of spin
    float suspensionDistance = 0.3f;
    // Tyre forces act this far above the contact point along the suspension (higher points
    // make the body roll less).
    float forceAppPointDistance = 0;
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};

    float motorTorque = 0; // newton metres, positive drives forward
    float brakeTorque = 0; // newton metres, >= 0
    float steerAngle = 0;  // degrees about the suspension axis, positive to the right

    // The car reads these many times a step: in place, without a call.
    bool isGrounded() const { return readout_->grounded; }
    float rpm() const { return readout_->omega * 60.0f / (2 * Mathf::PI); }
    // Spin in radians per second, positive rolling forward.
    float angularVelocity() const { return readout_->omega; }
    // Mass of the body this wheel carries.
    float sprungMass() const { return readout_->sprungMass; }
    // 0 at full compression, 1 at full extension (1 in the air).
    float suspensionTravel() const {
        if (!readout_->grounded) return 1;
        return suspensionDistance > 0 ? readout_->extension / suspensionDistance : 0;
    }
    // False in the air; `hit` is then left as it was.
    bool GetGroundHit(WheelHit& hit) const;
    // The same contact without a copy (its collider reference costs one): null in the air.
    const WheelHit* groundHit() const { return readout_->grounded ? &readout_->hit : nullptr; }
    // Pose of the visual wheel: centre at its current travel, turned by steer and spin.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;

    ShapeKey Key() const override { return {center.x, center.y, center.z, radius, suspensionDistance, 0, 0, 0}; }

    WheelCollider();
    ~WheelCollider() override;
    WheelCollider(const WheelCollider&) = delete;
    WheelCollider& operator=(const WheelCollider&) = delete;

    // The physics' own record of this wheel (spin, travel, contact).
    WheelState& state() const { return *std::launder(reinterpret_cast<WheelState*>(state_)); }

    static constexpr std::size_t kStateSize = 200;

private:
    const WheelReadout* readout_; // the part of the record the wheel reports
    // The record lives in the wheel itself, right after the fields the car and the step read
    // with it: a wheel's hot data is one run of cache lines, not two blocks apart.
    alignas(16) mutable unsigned char state_[kStateSize];
};

} // namespace engine
