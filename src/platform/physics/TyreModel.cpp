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

// The four tyres' inputs side by side: lane k holds field `f` of tyre k.
template <typename Field>
F4 Gather(const TyreInput* const (&in)[kLanes], Field f) {
    return F4{f(*in[0]), f(*in[1]), f(*in[2]), f(*in[3])};
}
#define TYRE_LANES(expr) Gather(in, [](const TyreInput& t) { return t.expr; })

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
    Curve4(F4 floored, F4 value, F4 asymptote, F4 asymptoteAt)
        : es(floored), extremumValue(value), asymptoteSlip(asymptote), asymptoteValue(asymptoteAt) {
        inverseEs = 1.0f / floored;
        const I4 beyond = asymptote > floored;
        // Unused when the asymptote does not lie beyond the extremum.
        inverseSpan = beyond ? 1.0f / (beyond ? asymptote - floored : F4{1, 1, 1, 1}) : F4{};
        drop = asymptoteAt - value;
        settle = beyond ? asymptote : F4{};
    }
    // WheelFrictionCurve::Evaluate, lane by lane, to rounding, for slips of zero or more.
    F4 Evaluate(F4 s) const {
        const F4 t = s * inverseEs;
        const F4 rising = extremumValue * (1.5f * t - 0.5f * t * t * t);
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
    F4 spinGain;         // h / spinDenom
    bool braking;        // any lane's brake can act
    Curve4 forward, sideways;

    explicit Tyres(const TyreInput* const (&in)[kLanes])
        : forward(Max(TYRE_LANES(forward.extremumSlip), Splat(1e-4f)), TYRE_LANES(forward.extremumValue),
                  TYRE_LANES(forward.asymptoteSlip), TYRE_LANES(forward.asymptoteValue)),
          sideways(Max(TYRE_LANES(sideways.extremumSlip), Splat(1e-4f)), TYRE_LANES(sideways.extremumValue),
                   TYRE_LANES(sideways.asymptoteSlip), TYRE_LANES(sideways.asymptoteValue)) {
        radius = TYRE_LANES(radius);
        forwardSpeed = TYRE_LANES(forwardSpeed);
        motorTorque = TYRE_LANES(motorTorque);
        dampingRate = TYRE_LANES(dampingRate);
        const F4 load = Max(TYRE_LANES(load), F4{});
        const F4 d = Max(Abs(forwardSpeed), Splat(kSlipSpeedFloor));
        denom = d;
        const F4 esF = forward.es, esS = sideways.es;
        inverseSlipScale = 1.0f / (d * esF);
        sy = TYRE_LANES(sidewaysSpeed) / d / esS;
        const F4 stiffF = TYRE_LANES(forward.stiffness);
        const F4 lf = load * stiffF, ls = -load * TYRE_LANES(sideways.stiffness);
        loadF = lf;
        loadS = ls;
        slopeF = lf * 1.5f * forward.extremumValue;
        slopeS = ls * 1.5f * sideways.extremumValue;
        const F4 step = TYRE_LANES(dt) / static_cast<float>(kSpinSubsteps);
        // Slope of the forward force against spin in the linear part of the curve.
        const F4 kx = load * stiffF * 1.5f * forward.extremumValue / esF * radius * radius / d;
        const F4 sd = Max(TYRE_LANES(inertia), Splat(1e-4f)) + step * kx;
        spinGain = step / sd;
        brakeStep = step * Max(TYRE_LANES(brakeTorque), F4{}) / sd;
        const I4 acting = brakeStep != 0.0f;
        braking = (acting[0] | acting[1] | acting[2] | acting[3]) != 0;
    }
};
#undef TYRE_LANES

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
        const F4 x = tiny ? t.slopeF * sx : t.loadF * t.forward.Evaluate(rho * esF) * sx * inverseRho;
        const F4 y = tiny ? t.slopeS * t.sy : t.loadS * t.sideways.Evaluate(rho * esS) * t.sy * inverseRho;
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

void StepTyres(int count, float* const* omega, const TyreInput* in, TyreResult* out) {
    static const TyreInput idle; // fills the lanes past the last tyre, harmlessly
    for (int first = 0; first < count; first += kLanes) {
        const int n = std::min(kLanes, count - first);
        const TyreInput* lanes[kLanes];
        F4 w{}, sumX{}, sumY{};
        for (int k = 0; k < kLanes; ++k) {
            lanes[k] = k < n ? &in[first + k] : &idle;
            if (k < n) w[k] = *omega[first + k];
        }
        const Tyres tyres(lanes);
        if (tyres.braking) SpinLanes<true>(tyres, w, sumX, sumY);
        else SpinLanes<false>(tyres, w, sumX, sumY);
        const F4 slip = w * tyres.radius - tyres.forwardSpeed;
        const F4 sideways = Gather(lanes, [](const TyreInput& t) { return t.sidewaysSpeed; });
        const F4 dt = Gather(lanes, [](const TyreInput& t) { return t.dt; });
        F4 forwardForce = sumX / static_cast<float>(kSpinSubsteps);
        F4 sidewaysForce = sumY / static_cast<float>(kSpinSubsteps);
        const F4 m = Max(Gather(lanes, [](const TyreInput& t) { return t.effectiveMass; }), F4{});
        const F4 maxY = m * Abs(sideways) / dt, maxX = m * Abs(slip) / dt;
        const I4 limited = dt > 0.0f;
        sidewaysForce = limited ? Clamp(sidewaysForce, -maxY, maxY) : sidewaysForce;
        forwardForce = limited ? Clamp(forwardForce, -maxX, maxX) : forwardForce;
        const F4 forwardSlip = slip / tyres.denom, sidewaysSlip = sideways / tyres.denom;
        for (int k = 0; k < n; ++k) {
            TyreResult& r = out[first + k];
            r.forwardSlip = forwardSlip[k];
            r.sidewaysSlip = sidewaysSlip[k];
            r.forwardForce = forwardForce[k];
            r.sidewaysForce = sidewaysForce[k];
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
