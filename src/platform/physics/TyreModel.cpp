#include "platform/physics/TyreModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// Four tyres side by side, one to a lane. Each lane performs exactly the operations the
// one-tyre formulas do (branches become selects), so every result is bit for bit what stepping
// that tyre alone gives; the four chains of divisions just share the instructions.
using F4 = float __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));
constexpr int kLanes = 4;

F4 Abs(F4 v) { return reinterpret_cast<F4>(reinterpret_cast<I4>(v) & 0x7fffffff); }
F4 CopySign(F4 magnitude, F4 sign) {
    return reinterpret_cast<F4>((reinterpret_cast<I4>(magnitude) & 0x7fffffff) |
                                (reinterpret_cast<I4>(sign) & static_cast<std::int32_t>(0x80000000u)));
}
F4 Sqrt(F4 v) {
#if defined(__SSE__)
    return __builtin_ia32_sqrtps(v); // correctly rounded, as std::sqrt
#else
    for (int k = 0; k < kLanes; ++k) v[k] = std::sqrt(v[k]);
    return v;
#endif
}

// A friction curve per lane; `es` is its extremum slip as Evaluate floors it.
struct Curve4 {
    F4 es, extremumValue, asymptoteSlip, asymptoteValue;
    // WheelFrictionCurve::Evaluate, lane by lane.
    F4 Evaluate(F4 slip) const {
        const F4 s = Abs(slip);
        const F4 t = s / es;
        const F4 rising = extremumValue * (1.5f * t - 0.5f * t * t * t);
        const F4 u = (s - es) / (asymptoteSlip - es);
        const F4 falling = extremumValue + (asymptoteValue - extremumValue) * (u * u * (3.0f - 2.0f * u));
        const F4 settled = (asymptoteSlip <= es) | (s >= asymptoteSlip) ? asymptoteValue : falling;
        return s <= es ? rising : settled;
    }
};

// What stays fixed over the parts of one tyre's step, worked out once with the same operations
// (and so the same roundings) the parts would use. The defaults make an idle lane harmless.
struct Tyre {
    float radius = 0, forwardSpeed = 0, motorTorque = 0, dampingRate = 0;
    float denom = 1, esF = 1, esS = 1, sy = 0, loadF = 0, loadS = 0, slopeF = 0, slopeS = 0;
    float h = 0, spinDenom = 1, brakeStep = 0;
    WheelFrictionCurve forward, sideways;

    void Start(const TyreInput& t) {
        radius = t.radius;
        forwardSpeed = t.forwardSpeed;
        motorTorque = t.motorTorque;
        dampingRate = t.dampingRate;
        forward = t.forward;
        sideways = t.sideways;
        const float load = std::max(t.load, 0.0f);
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
};

template <class Field> F4 Gather(const Tyre (&tyres)[kLanes], Field field) {
    F4 v;
    for (int k = 0; k < kLanes; ++k) v[k] = field(tyres[k]);
    return v;
}
F4 Gather(const Tyre (&tyres)[kLanes], float Tyre::*field) {
    return Gather(tyres, [field](const Tyre& t) { return t.*field; });
}

Curve4 CurveOf(const Tyre (&tyres)[kLanes], bool forward) {
    const auto curve = [&](const Tyre& t) -> const WheelFrictionCurve& { return forward ? t.forward : t.sideways; };
    return {Gather(tyres, [&](const Tyre& t) { return forward ? t.esF : t.esS; }),
            Gather(tyres, [&](const Tyre& t) { return curve(t).extremumValue; }),
            Gather(tyres, [&](const Tyre& t) { return curve(t).asymptoteSlip; }),
            Gather(tyres, [&](const Tyre& t) { return curve(t).asymptoteValue; })};
}

// The parts of the step for four tyres: spin in `w`, summed forces out.
void SpinLanes(const Tyre (&tyres)[kLanes], F4& w, F4& sumX, F4& sumY) {
    const F4 radius = Gather(tyres, &Tyre::radius), forwardSpeed = Gather(tyres, &Tyre::forwardSpeed);
    const F4 motor = Gather(tyres, &Tyre::motorTorque), damping = Gather(tyres, &Tyre::dampingRate);
    const F4 denom = Gather(tyres, &Tyre::denom), esF = Gather(tyres, &Tyre::esF), esS = Gather(tyres, &Tyre::esS);
    const F4 sy = Gather(tyres, &Tyre::sy), loadF = Gather(tyres, &Tyre::loadF), loadS = Gather(tyres, &Tyre::loadS);
    const F4 slopeF = Gather(tyres, &Tyre::slopeF), slopeS = Gather(tyres, &Tyre::slopeS);
    const F4 h = Gather(tyres, &Tyre::h), spinDenom = Gather(tyres, &Tyre::spinDenom);
    const F4 brakeStep = Gather(tyres, &Tyre::brakeStep);
    const Curve4 forward = CurveOf(tyres, true), sideways = CurveOf(tyres, false);
    for (int i = 0; i < kSpinSubsteps; ++i) {
        // Both curves read on the combined slip (each slip in units of its extremum).
        const F4 sx = (w * radius - forwardSpeed) / denom / esF;
        const F4 rho = Sqrt(sx * sx + sy * sy);
        // Below a tiny slip the curves' slope at zero stands in for them.
        const I4 tiny = rho < 1e-6f;
        const F4 x = tiny ? slopeF * sx : loadF * forward.Evaluate(rho * esF) * sx / rho;
        const F4 y = tiny ? slopeS * sy : loadS * sideways.Evaluate(rho * esS) * sy / rho;
        // Spin (above) with this step's fixed terms.
        const F4 torque = motor - x * radius - damping * w;
        const F4 free = w + h * torque / spinDenom;
        w = Abs(free) <= brakeStep ? F4{} : free - CopySign(brakeStep, free);
        sumX += x;
        sumY += y;
    }
}

} // namespace

void StepTyres(int count, float* const* omega, const TyreInput* in, TyreResult* out) {
    for (int first = 0; first < count; first += kLanes) {
        const int n = std::min(kLanes, count - first);
        Tyre tyres[kLanes];
        F4 w{}, sumX{}, sumY{};
        for (int k = 0; k < n; ++k) {
            tyres[k].Start(in[first + k]);
            w[k] = *omega[first + k];
        }
        SpinLanes(tyres, w, sumX, sumY);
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
