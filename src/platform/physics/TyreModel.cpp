#include "platform/physics/TyreModel.h"

#include <algorithm>
#include <cmath>

namespace engine {

float WheelFrictionCurve::Evaluate(float slip) const {
    const float s = std::fabs(slip);
    const float es = std::max(extremumSlip, 1e-4f);
    if (s <= es) {
        const float t = s / es;
        return extremumValue * (1.5f * t - 0.5f * t * t * t);
    }
    if (asymptoteSlip <= es || s >= asymptoteSlip) return asymptoteValue;
    const float u = (s - es) / (asymptoteSlip - es);
    return extremumValue + (asymptoteValue - extremumValue) * (u * u * (3 - 2 * u));
}

namespace {

struct Forces {
    float x, y;
};

Forces Combined(const TyreInput& in, float load, float kappa, float alpha) {
    const float esF = std::max(in.forward.extremumSlip, 1e-4f);
    const float esS = std::max(in.sideways.extremumSlip, 1e-4f);
    const float sx = kappa / esF;
    const float sy = alpha / esS;
    const float rho = std::sqrt(sx * sx + sy * sy);
    if (rho < 1e-6f) {
        // The curves' slope at zero slip.
        return {load * in.forward.stiffness * 1.5f * in.forward.extremumValue * sx,
                -load * in.sideways.stiffness * 1.5f * in.sideways.extremumValue * sy};
    }
    return {load * in.forward.stiffness * in.forward.Evaluate(rho * esF) * sx / rho,
            -load * in.sideways.stiffness * in.sideways.Evaluate(rho * esS) * sy / rho};
}

// One part of the spin: drive, tyre reaction and damping, treated implicitly in the tyre's
// stiffness so that short parts are not needed for stability; then the brake, which can stop
// the wheel but never turn it backwards.
void Spin(float& omega, float h, float inertia, float torque, float brake, float extraStiffness) {
    const float denom = inertia + h * extraStiffness;
    const float free = omega + h * torque / denom;
    const float brakeStep = h * std::max(brake, 0.0f) / denom;
    omega = std::fabs(free) <= brakeStep ? 0.0f : free - std::copysign(brakeStep, free);
}

float Inertia(const TyreInput& in) { return std::max(in.inertia, 1e-4f); }

} // namespace

TyreResult StepTyre(float& omega, const TyreInput& in) {
    const float load = std::max(in.load, 0.0f);
    const float denom = std::max(std::fabs(in.forwardSpeed), kSlipSpeedFloor);
    const float h = in.dt / kSpinSubsteps;
    const float inertia = Inertia(in);
    // Slope of the forward force against spin in the linear part of the curve.
    const float esF = std::max(in.forward.extremumSlip, 1e-4f);
    const float kx = load * in.forward.stiffness * 1.5f * in.forward.extremumValue / esF * in.radius * in.radius / denom;

    float sumX = 0, sumY = 0;
    for (int i = 0; i < kSpinSubsteps; ++i) {
        const float kappa = (omega * in.radius - in.forwardSpeed) / denom;
        const Forces f = Combined(in, load, kappa, in.sidewaysSpeed / denom);
        Spin(omega, h, inertia, in.motorTorque - f.x * in.radius - in.dampingRate * omega, in.brakeTorque, kx);
        sumX += f.x;
        sumY += f.y;
    }

    TyreResult r;
    r.forwardSlip = (omega * in.radius - in.forwardSpeed) / denom;
    r.sidewaysSlip = in.sidewaysSpeed / denom;
    r.forwardForce = sumX / kSpinSubsteps;
    r.sidewaysForce = sumY / kSpinSubsteps;
    if (in.dt > 0) {
        const float m = std::max(in.effectiveMass, 0.0f);
        const float maxY = m * std::fabs(in.sidewaysSpeed) / in.dt;
        const float maxX = m * std::fabs(omega * in.radius - in.forwardSpeed) / in.dt;
        r.sidewaysForce = std::clamp(r.sidewaysForce, -maxY, maxY);
        r.forwardForce = std::clamp(r.forwardForce, -maxX, maxX);
    }
    return r;
}

void SpinFreeWheel(float& omega, const TyreInput& in) {
    const float h = in.dt / kSpinSubsteps;
    const float inertia = Inertia(in);
    for (int i = 0; i < kSpinSubsteps; ++i)
        Spin(omega, h, inertia, in.motorTorque - in.dampingRate * omega, in.brakeTorque, in.dampingRate);
}

} // namespace engine
