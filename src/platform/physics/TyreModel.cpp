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

// Lane by lane std::max(a, b) and std::clamp(v, lo, hi), with their comparisons (and so their
// answers for NaN and signed zeros).
F4 Max(F4 a, F4 b) { return a < b ? b : a; }
F4 Clamp(F4 v, F4 lo, F4 hi) { return v < lo ? lo : (hi < v ? hi : v); }

// A friction curve per lane; `es` is its extremum slip as Evaluate floors it. The spin parts
// read it eight times a step, so its two divisions are kept as reciprocals: a division's
// latency, on the chain from one part to the next, costs more than the rest of the part.
struct Curve4 {
    F4 es, extremumValue, asymptoteSlip, asymptoteValue;
    F4 inverseEs, inverseSpan; // 1 / es, 1 / (asymptoteSlip - es)
    F4 drop;                   // asymptoteValue - extremumValue
    // A curve whose asymptote does not lie beyond its extremum settles as soon as it passes
    // the extremum: its threshold is then zero, which every slip reaches.
    F4 settle;
    explicit Curve4(const CurveLanes& c)
        : es(Max(c.extremumSlip, Splat(1e-4f))), extremumValue(c.extremumValue), asymptoteSlip(c.asymptoteSlip),
          asymptoteValue(c.asymptoteValue) {
        inverseEs = 1.0f / es;
        const I4 beyond = asymptoteSlip > es;
        // Unused when the asymptote does not lie beyond the extremum.
        inverseSpan = beyond ? 1.0f / (beyond ? asymptoteSlip - es : F4{1, 1, 1, 1}) : F4{};
        drop = asymptoteValue - extremumValue;
        settle = beyond ? asymptoteSlip : F4{};
    }
    // The curve up to its extremum, the part a gripping tyre stays on.
    F4 Rising(F4 s) const {
        const F4 t = s * inverseEs;
        return extremumValue * (1.5f * t - 0.5f * t * t * t);
    }
    // WheelFrictionCurve::Evaluate, lane by lane, to rounding, for slips of zero or more.
    F4 Evaluate(F4 s) const {
        const F4 rising = Rising(s);
        const F4 u = (s - es) * inverseSpan;
        const F4 falling = extremumValue + drop * (u * u * (3.0f - 2.0f * u));
        const F4 settled = s >= settle ? asymptoteValue : falling;
        return s <= es ? rising : settled;
    }
};

// What stays fixed over the parts of the steps of four tyres, one to a lane, worked out once
// per step in lanes with the same operations (and so the same roundings) the parts would use.
struct Tyres {
    F4 radius, forwardSpeed, motorTorque, dampingRate;
    F4 denom, sy, loadF, loadS, slopeF, slopeS;
    F4 brakeStep;
    F4 inverseSlipScale; // 1 / (denom * forward extremum slip)
    F4 spinGain;         // part length / (inertia + part length * the forward force's slope)
    bool braking;        // any lane's brake can act
    Curve4 forward, sideways;

    explicit Tyres(const TyreLanes& in) : forward(in.forward), sideways(in.sideways) {
        radius = in.radius;
        forwardSpeed = in.forwardSpeed;
        motorTorque = in.motorTorque;
        dampingRate = in.dampingRate;
        const F4 load = Max(in.load, F4{});
        const F4 d = Max(Abs(forwardSpeed), Splat(kSlipSpeedFloor));
        denom = d;
        const F4 esF = forward.es, esS = sideways.es;
        inverseSlipScale = 1.0f / (d * esF);
        sy = in.sidewaysSpeed / d / esS;
        const F4 lf = load * in.forward.stiffness, ls = -load * in.sideways.stiffness;
        loadF = lf;
        loadS = ls;
        slopeF = lf * 1.5f * forward.extremumValue;
        slopeS = ls * 1.5f * sideways.extremumValue;
        const F4 step = in.dt / static_cast<float>(kSpinSubsteps);
        // Slope of the forward force against spin in the linear part of the curve.
        const F4 kx = load * in.forward.stiffness * 1.5f * forward.extremumValue / esF * radius * radius / d;
        const F4 sd = Max(in.inertia, Splat(1e-4f)) + step * kx;
        spinGain = step / sd;
        brakeStep = step * Max(in.brakeTorque, F4{}) / sd;
        braking = !All(brakeStep == 0.0f);
    }
};

// The parts of the step for four tyres: spin in `w`, summed forces out. Without a brake the
// brake's clamp only turns a spin of -0 into +0, as adding +0 does, so that loop goes without it.
template <bool Braking>
void SpinLanes(const Tyres& t, F4& w, F4& sumX, F4& sumY) {
    const F4 esF = t.forward.es, esS = t.sideways.es;
    for (int i = 0; i < kSpinSubsteps; ++i) {
        // Both curves read on the combined slip (each slip in units of its extremum).
        const F4 sx = (w * t.radius - t.forwardSpeed) * t.inverseSlipScale;
        const F4 rho = Sqrt(sx * sx + t.sy * t.sy);
        // Below a tiny slip the curves' slope at zero stands in for them (the quotient's
        // lanes there are thrown away).
        const I4 tiny = rho < 1e-6f;
        const F4 inverseRho = 1.0f / rho;
        const F4 sF = rho * esF, sS = rho * esS;
        F4 x, y;
        if (All(~tiny & (sF <= esF) & (sS <= esS))) {
            // Every tyre grips, on the rising part of both curves: the other parts would be
            // worked out only to be thrown away.
            x = t.loadF * t.forward.Rising(sF) * sx * inverseRho;
            y = t.loadS * t.sideways.Rising(sS) * t.sy * inverseRho;
        } else {
            x = tiny ? t.slopeF * sx : t.loadF * t.forward.Evaluate(sF) * sx * inverseRho;
            y = tiny ? t.slopeS * t.sy : t.loadS * t.sideways.Evaluate(sS) * t.sy * inverseRho;
        }
        // Spin (above) with this step's fixed terms.
        const F4 torque = t.motorTorque - x * t.radius - t.dampingRate * w;
        const F4 free = w + torque * t.spinGain;
        if constexpr (Braking) w = Abs(free) <= t.brakeStep ? F4{} : free - CopySign(t.brakeStep, free);
        else w = free + F4{};
        sumX += x;
        sumY += y;
    }
}

} // namespace

TyreLaneResults StepTyreLanes(const TyreLanes& in, F4& omega) {
    const Tyres tyres(in);
    F4 sumX{}, sumY{};
    if (tyres.braking) SpinLanes<true>(tyres, omega, sumX, sumY);
    else SpinLanes<false>(tyres, omega, sumX, sumY);
    TyreLaneResults r;
    const F4 slip = omega * in.radius - in.forwardSpeed;
    r.forwardForce = sumX / static_cast<float>(kSpinSubsteps);
    r.sidewaysForce = sumY / static_cast<float>(kSpinSubsteps);
    const F4 m = Max(in.effectiveMass, F4{});
    const F4 maxY = m * Abs(in.sidewaysSpeed) / in.dt, maxX = m * Abs(slip) / in.dt;
    const I4 limited = in.dt > 0.0f;
    r.sidewaysForce = limited ? Clamp(r.sidewaysForce, -maxY, maxY) : r.sidewaysForce;
    r.forwardForce = limited ? Clamp(r.forwardForce, -maxX, maxX) : r.forwardForce;
    r.forwardSlip = slip / tyres.denom;
    r.sidewaysSlip = in.sidewaysSpeed / tyres.denom;
    return r;
}

void StepTyres(int count, float* const* omega, const TyreInput* in, TyreResult* out) {
    for (int first = 0; first < count; first += kLanes) {
        const int n = std::min(kLanes, count - first);
        TyreLanes lanes{};
        F4 w{};
        for (int k = 0; k < n; ++k) {
            const TyreInput& t = in[first + k];
            lanes.dt[k] = t.dt;
            lanes.load[k] = t.load;
            lanes.forwardSpeed[k] = t.forwardSpeed;
            lanes.sidewaysSpeed[k] = t.sidewaysSpeed;
            lanes.radius[k] = t.radius;
            lanes.inertia[k] = t.inertia;
            lanes.motorTorque[k] = t.motorTorque;
            lanes.brakeTorque[k] = t.brakeTorque;
            lanes.dampingRate[k] = t.dampingRate;
            lanes.effectiveMass[k] = t.effectiveMass;
            lanes.forward.Set(k, t.forward);
            lanes.sideways.Set(k, t.sideways);
            w[k] = *omega[first + k];
        }
        const TyreLaneResults r = StepTyreLanes(lanes, w);
        for (int k = 0; k < n; ++k) {
            out[first + k] = {r.forwardForce[k], r.sidewaysForce[k], r.forwardSlip[k], r.sidewaysSlip[k]};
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
