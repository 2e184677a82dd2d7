#pragma once
// The tyre of a wheel collider, free of any scene or physics-engine type so that it can be
// studied on its own. Slip is measured against the ground speed, with a floor so that a car at
// a standstill neither divides by zero nor jitters:
//   forward slip  = (spin x radius - forward speed) / max(|forward speed|, 1 m/s)
//   sideways slip = sideways speed / max(|forward speed|, 1 m/s)
// Both curves are read together on the combined slip (each slip in units of its own curve's
// extremum), so a wheel that slides one way also loses grip the other way: a locked rear wheel
// lets the tail swing out.
#include "platform/physics/Lanes.h"
#include "platform/physics/WheelTypes.h"

namespace engine {

struct TyreInput {
    float dt = 0.02f;
    float load = 0;          // newtons pressing the tyre onto the ground
    float forwardSpeed = 0;  // ground speed along the tyre's rolling direction, m/s
    float sidewaysSpeed = 0; // ground speed toward the tyre's right, m/s
    float radius = 0.5f;
    float inertia = 2.5f;    // spin inertia, kg m^2
    float motorTorque = 0;
    float brakeTorque = 0;
    float dampingRate = 0.25f;
    WheelFrictionCurve forward;
    WheelFrictionCurve sideways;
    // Mass of the body this tyre moves: no tyre force may reverse the sliding of that mass
    // within one step (this keeps a parked car still instead of shaking).
    float effectiveMass = 250;
};

struct TyreResult {
    float forwardForce = 0;  // along the rolling direction, on the body
    float sidewaysForce = 0; // toward the tyre's right, on the body
    float forwardSlip = 0;
    float sidewaysSlip = 0;
};

inline constexpr float kSlipSpeedFloor = 1.0f;
// The spin of a wheel is much stiffer than the body it carries; it is integrated in this many
// parts of each physics step.
inline constexpr int kSpinSubsteps = 8;

// A friction curve's fields for four tyres, lane k for tyre k.
struct CurveLanes {
    F4 extremumSlip, extremumValue, asymptoteSlip, asymptoteValue, stiffness;
    void Set(int k, const WheelFrictionCurve& c) {
        extremumSlip[k] = c.extremumSlip;
        extremumValue[k] = c.extremumValue;
        asymptoteSlip[k] = c.asymptoteSlip;
        asymptoteValue[k] = c.asymptoteValue;
        stiffness[k] = c.stiffness;
    }
};

// The inputs of four tyres side by side, lane k holding TyreInput's field of tyre k, so that a
// caller with its wheels in lanes can hand them over without a gather. All zeros is an idle
// lane that stays finite.
struct TyreLanes {
    F4 dt, load, forwardSpeed, sidewaysSpeed, radius, inertia, motorTorque, brakeTorque, dampingRate,
        effectiveMass;
    CurveLanes forward, sideways;
};

struct TyreLaneResults {
    F4 forwardForce, sidewaysForce, forwardSlip, sidewaysSlip;
};

// Advances the wheel spin `omega` (rad/s) over in.dt and returns the mean tyre force.
TyreResult StepTyre(float& omega, const TyreInput& in);
// The same for `count` tyres at once (the wheels of one body): omega[i] with in[i] into out[i].
void StepTyres(int count, float* const* omega, const TyreInput* in, TyreResult* out);
// The same for the four tyres in lanes: spin in `omega` lane by lane. Each lane's answer is
// StepTyre's for that tyre, to the bit.
TyreLaneResults StepTyreLanes(const TyreLanes& in, F4& omega);
// A wheel in the air: only motor, brake and damping act on its spin.
void SpinFreeWheel(float& omega, const TyreInput& in);

} // namespace engine
