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

// What stays fixed over the parts of one tyre's step, worked out once with the same operations
// (and so the same roundings) the parts would use.
struct Tyre {
    const TyreInput* in = nullptr;
    float load = 0, denom = 1, esF = 1, esS = 1, sy = 0, loadF = 0, loadS = 0, slopeF = 0, slopeS = 0;
    float h = 0, spinDenom = 1, brakeStep = 0;

    void Start(const TyreInput& t) {
        in = &t;
        load = std::max(t.load, 0.0f);
        denom = std::max(std::fabs(t.forwardSpeed), kSlipSpeedFloor);
        esF = std::max(t.forward.extremumSlip, 1e-4f);
        esS = std::max(t.sideways.extremumSlip, 1e-4f);
        sy = t.sidewaysSpeed / denom / esS;
        loadF = load * t.forward.stiffness;
        loadS = -load * t.sideways.stiffness;
        slopeF = loadF * 1.5f * t.forward.extremumValue;
        slopeS = loadS * 1.5f * t.sideways.extremumValue;
        h = t.dt / kSpinSubsteps;
        // Slope of the forward force against spin in the linear part of the curve.
        const float kx = load * t.forward.stiffness * 1.5f * t.forward.extremumValue / esF * t.radius * t.radius / denom;
        spinDenom = Inertia(t) + h * kx;
        brakeStep = h * std::max(t.brakeTorque, 0.0f) / spinDenom;
    }

    // Both curves read on the combined slip, for the current spin; returns the forces.
    void Forces(float omega, float& x, float& y) const {
        const float sx = (omega * in->radius - in->forwardSpeed) / denom / esF;
        const float rho = std::sqrt(sx * sx + sy * sy);
        if (rho < 1e-6f) {
            // The curves' slope at zero slip.
            x = slopeF * sx;
            y = slopeS * sy;
            return;
        }
        x = loadF * in->forward.Evaluate(rho * esF) * sx / rho;
        y = loadS * in->sideways.Evaluate(rho * esS) * sy / rho;
    }
    // Spin (above) with this step's fixed terms.
    void Spin(float& omega, float x) const {
        const float torque = in->motorTorque - x * in->radius - in->dampingRate * omega;
        const float free = omega + h * torque / spinDenom;
        omega = std::fabs(free) <= brakeStep ? 0.0f : free - std::copysign(brakeStep, free);
    }
};

} // namespace

void StepTyres(int count, float* const* omega, const TyreInput* in, TyreResult* out) {
    constexpr int kLanes = 4;
    for (int first = 0; first < count; first += kLanes) {
        const int n = std::min(kLanes, count - first);
        // The tyres are independent: stepping them side by side lets their long chains of
        // divisions overlap.
        Tyre tyres[kLanes];
        float w[kLanes], sumX[kLanes] = {}, sumY[kLanes] = {};
        for (int k = 0; k < n; ++k) {
            tyres[k].Start(in[first + k]);
            w[k] = *omega[first + k];
        }
        for (int i = 0; i < kSpinSubsteps; ++i)
            for (int k = 0; k < n; ++k) {
                float x, y;
                tyres[k].Forces(w[k], x, y);
                tyres[k].Spin(w[k], x);
                sumX[k] += x;
                sumY[k] += y;
            }
        for (int k = 0; k < n; ++k) {
            const TyreInput& t = in[first + k];
            const float denom = tyres[k].denom;
            TyreResult& r = out[first + k];
            r.forwardSlip = (w[k] * t.radius - t.forwardSpeed) / denom;
            r.sidewaysSlip = t.sidewaysSpeed / denom;
            r.forwardForce = sumX[k] / kSpinSubsteps;
            r.sidewaysForce = sumY[k] / kSpinSubsteps;
            if (t.dt > 0) {
                const float m = std::max(t.effectiveMass, 0.0f);
                const float maxY = m * std::fabs(t.sidewaysSpeed) / t.dt;
                const float maxX = m * std::fabs(w[k] * t.radius - t.forwardSpeed) / t.dt;
                r.sidewaysForce = std::clamp(r.sidewaysForce, -maxY, maxY);
                r.forwardForce = std::clamp(r.forwardForce, -maxX, maxX);
            }
            *omega[first + k] = w[k];
        }
    }
}

TyreResult StepTyre(float& omega, const TyreInput& in) {
    float* w = &omega;
    TyreResult r;
    StepTyres(1, &w, &in, &r);
    return r;
}

void SpinFreeWheel(float& omega, const TyreInput& in) {
    const float h = in.dt / kSpinSubsteps;
    const float inertia = Inertia(in);
    for (int i = 0; i < kSpinSubsteps; ++i)
        Spin(omega, h, inertia, in.motorTorque - in.dampingRate * omega, in.brakeTorque, in.dampingRate);
}

} // namespace engine
