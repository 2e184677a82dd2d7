#pragma once
// Records of the wheel collider: its suspension spring, its tyre friction curves and the
// ground contact it reports.
#include "platform/core/Mathf.h"
#include "platform/core/Object.h"

namespace engine {

class Collider;

// Spring and damper of the suspension. targetPosition is the rest point as a fraction of the
// suspension travel measured from full compression: 0 rests fully compressed, 1 fully
// extended. The wheel carries its share of the body's weight on top of the spring, so a car
// settles at its target whatever its stiffness.
struct JointSpring {
    using IsRecord = void;
    float spring = 35000;    // newtons per metre
    float damper = 4500;     // newton seconds per metre
    float targetPosition = 0.5f;
};

// Grip as a function of slip: it rises to the extremum (the tyre's peak grip), falls to the
// asymptote as the tyre slides, and stays there. Values are fractions of the wheel load;
// stiffness scales the whole curve (surfaces and handling presets change it).
struct WheelFrictionCurve {
    using IsRecord = void;
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;

    // Grip coefficient (fraction of the load, before stiffness) at a slip of any sign.
    float Evaluate(float slip) const;
};

// The ground contact of one wheel in the last physics step.
struct WheelHit {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    Vector3 forwardDir{0, 0, 1};  // rolling direction on the ground
    Vector3 sidewaysDir{1, 0, 0}; // to the wheel's right, on the ground
    float force = 0;              // suspension force pressing the tyre down, newtons
    // (tyre surface speed - ground speed) / ground speed: positive while spinning under
    // power, negative while braking, -1 for a locked wheel.
    float forwardSlip = 0;
    // Sideways speed / forward speed: positive while the tyre slides toward its right.
    float sidewaysSlip = 0;
    Ref<Collider> collider;
};

// What the physics reports of a wheel after each step, read by the wheel in place; the physics
// keeps the rest of its record to itself.
struct WheelReadout {
    float omega = 0;
    float spinAngle = 0; // degrees
    float extension = 0; // wheel centre below the mount point, metres
    float sprungMass = 0;
    bool grounded = false;
    WheelHit hit;
};

} // namespace engine
