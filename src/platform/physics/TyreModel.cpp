#include "platform/physics/TyreModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/physics/Lanes.h"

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

// Four tyres side by side, one to a lane. Each lane performs the same operations as the others
// (branches become selects), so every result is bit for bit what stepping that tyre alone
// gives; the four chains just share the instructions.
constexpr int kLanes = 4;

// A friction curve per lane; `es` is its extremum slip as Evaluate floors it. The spin parts
// read it eight times a step, so its two divisions are kept as reciprocals: a division's
// latency, on the chain from one part to the next, costs more than the rest of the part.
struct Curve4 {
    F4 es, extremumValue, asymptoteSlip, asymptoteValue;
    F4 inverseEs, inverseSpan; // 1 / es, 1 / (asymptoteSlip - es)
    void Set(int k, const WheelFrictionCurve& c, float floored) {
        es[k] = floored;
        extremumValue[k] = c.extremumValue;
        asymptoteSlip[k] = c.asymptoteSlip;
        asymptoteValue[k] = c.asymptoteValue;
        inverseEs[k] = 1 / floored;
        // Unused when the asymptote does not lie beyond the extremum.
        inverseSpan[k] = c.asymptoteSlip > floored ? 1 / (c.asymptoteSlip - floored) : 0.0f;
    }
    // WheelFrictionCurve::Evaluate, lane by lane, to rounding.
    F4 Evaluate(F4 slip) const {
        const F4 s = Abs(slip);
        const F4 t = s * inverseEs;
        const F4 rising = extremumValue * (1.5f * t - 0.5f * t * t * t);
        const F4 u = (s - es) * inverseSpan;
        const F4 falling = extremumValue + (asymptoteValue - extremumValue) * (u * u * (3.0f - 2.0f * u));
        const F4 settled = (asymptoteSlip <= es) | (s >= asymptoteSlip) ? asymptoteValue : falling;
        return s <= es ? rising : settled;
    }
};

// What stays fixed over the parts of the steps of four tyres, one to a lane, worked out once
// per tyre with the same operations (and so the same roundings) the parts would use. Written
// lane by lane and read whole, so the parts need no gathering. The defaults make an idle lane
// harmless.
struct Tyres {
    F4 radius{}, forwardSpeed{}, motorTorque{}, dampingRate{};
    F4 denom{1, 1, 1, 1}, sy{}, loadF{}, loadS{}, slopeF{}, slopeS{};
    F4 h{}, spinDenom{1, 1, 1, 1}, brakeStep{};
    F4 inverseSlipScale{}; // 1 / (denom * forward extremum slip)
    F4 spinGain{};         // h / spinDenom
    Curve4 forward{{1, 1, 1, 1}, {1, 1, 1, 1}, {0.8f, 0.8f, 0.8f, 0.8f}, {0.5f, 0.5f, 0.5f, 0.5f}, {1, 1, 1, 1}, {0, 0, 0, 0}};
    Curve4 sideways = forward;

    void Start(int k, const TyreInput& t) {
        radius[k] = t.radius;
        forwardSpeed[k] = t.forwardSpeed;
        motorTorque[k] = t.motorTorque;
        dampingRate[k] = t.dampingRate;
        const float load = std::max(t.load, 0.0f);
        const float d = std::max(std::fabs(t.forwardSpeed), kSlipSpeedFloor);
        denom[k] = d;
        const float esF = std::max(t.forward.extremumSlip, 1e-4f), esS = std::max(t.sideways.extremumSlip, 1e-4f);
        forward.Set(k, t.forward, esF);
        sideways.Set(k, t.sideways, esS);
        inverseSlipScale[k] = 1 / (d * esF);
        sy[k] = t.sidewaysSpeed / d / esS;
        const float lf = load * t.forward.stiffness, ls = -load * t.sideways.stiffness;
        loadF[k] = lf;
        loadS[k] = ls;
        slopeF[k] = lf * 1.5f * t.forward.extremumValue;
        slopeS[k] = ls * 1.5f * t.sideways.extremumValue;
        const float step = t.dt / kSpinSubsteps;
        h[k] = step;
        // Slope of the forward force against spin in the linear part of the curve.
        const float kx = load * t.forward.stiffness * 1.5f * t.forward.extremumValue / esF * t.radius * t.radius / d;
        const float sd = Inertia(t) + step * kx;
        spinDenom[k] = sd;
        spinGain[k] = step / sd;
        brakeStep[k] = step * std::max(t.brakeTorque, 0.0f) / sd;
    }
};

// The parts of the step for four tyres: spin in `w`, summed forces out.
void SpinLanes(const Tyres& t, F4& w, F4& sumX, F4& sumY) {
    const F4 esF = t.forward.es, esS = t.sideways.es;
    for (int i = 0; i < kSpinSubsteps; ++i) {
        // Both curves read on the combined slip (each slip in units of its extremum).
        const F4 sx = (w * t.radius - t.forwardSpeed) * t.inverseSlipScale;
        const F4 rho = Sqrt(sx * sx + t.sy * t.sy);
        // Below a tiny slip the curves' slope at zero stands in for them.
        const I4 tiny = rho < 1e-6f;
        const F4 inverseRho = 1.0f / (tiny ? F4{1, 1, 1, 1} : rho);
        const F4 x = tiny ? t.slopeF * sx : t.loadF * t.forward.Evaluate(rho * esF) * sx * inverseRho;
        const F4 y = tiny ? t.slopeS * t.sy : t.loadS * t.sideways.Evaluate(rho * esS) * t.sy * inverseRho;
        // Spin (above) with this step's fixed terms.
        const F4 torque = t.motorTorque - x * t.radius - t.dampingRate * w;
        const F4 free = w + torque * t.spinGain;
        w = Abs(free) <= t.brakeStep ? F4{} : free - CopySign(t.brakeStep, free);
        sumX += x;
        sumY += y;
    }
}

} // namespace

void StepTyres(int count, float* const* omega, const TyreInput* in, TyreResult* out) {
    for (int first = 0; first < count; first += kLanes) {
        const int n = std::min(kLanes, count - first);
        Tyres tyres;
        F4 w{}, sumX{}, sumY{};
        for (int k = 0; k < n; ++k) {
            tyres.Start(k, in[first + k]);
            w[k] = *omega[first + k];
        }
        SpinLanes(tyres, w, sumX, sumY);
        for (int k = 0; k < n; ++k) {
            const TyreInput& t = in[first + k];
            const float denom = tyres.denom[k];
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
