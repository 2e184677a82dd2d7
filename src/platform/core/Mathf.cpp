#include "platform/core/Mathf.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Below this length a direction is treated as absent.
constexpr float kTinyLength = 1e-5f;

// float -> int without the undefined behaviour of an out-of-range cast.
int SaturatingInt(float whole) {
    if (std::isnan(whole)) return 0;
    if (whole >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (whole < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(whole);
}

double WrapDegrees360(double degrees) {
    // fmod is exact and leaves anything inside one turn as it is (an arc tangent's every answer).
    double wrapped = std::fabs(degrees) < 360.0 ? degrees : std::fmod(degrees, 360.0);
    if (wrapped < 0) wrapped += 360.0;
    return wrapped;
}

float ToFloatDegrees360(double degrees) {
    float f = static_cast<float>(WrapDegrees360(degrees));
    // fmod can leave a value that rounds up to 360 in float; -0 reads as 0.
    if (f >= 360.f || f == 0.f) return 0.f;
    return f;
}

} // namespace

namespace Mathf {

float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.f, length);
}

float PingPong(float t, float length) {
    t = Repeat(t, length * 2.f);
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.f);
    if (delta > 180.f) delta -= 360.f;
    return delta;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    // Without elapsed time there is nothing to integrate, and the overshoot guard below would
    // divide by zero.
    if (!(deltaTime > 0.f)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * deltaTime;
    // Pade approximation of exp(-x), accurate enough for the step sizes a frame has.
    float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot: once past the target, settle on it.
    if ((originalTarget - current > 0.f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = 0.f;
    }
    return output;
}

float Sign(float v) { return v >= 0.f ? 1.f : -1.f; }

bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.f);
}

float Round(float v) {
    if (!std::isfinite(v)) return v;
    float lower = std::floor(v);
    float fraction = v - lower; // exact for every float
    if (fraction > 0.5f) return lower + 1.f;
    if (fraction < 0.5f) return lower;
    return std::fmod(lower, 2.f) == 0.f ? lower : lower + 1.f;
}

int RoundToInt(float v) { return SaturatingInt(Round(v)); }
int FloorToInt(float v) { return SaturatingInt(std::floor(v)); }
int CeilToInt(float v) { return SaturatingInt(std::ceil(v)); }

} // namespace Mathf

namespace Vec {

Vector3 Normalized(Vector3 v) {
    float length = Magnitude(v);
    if (!(length > kTinyLength)) return zero;
    return v / length;
}

float Angle(Vector3 from, Vector3 to) {
    // atan2 of |cross| and dot keeps precision at small angles, where acos of a dot does not.
    float crossLength = Magnitude(Cross(from, to));
    float dot = Dot(from, to);
    if (crossLength == 0.f && dot == 0.f) return 0.f;
    return std::atan2(crossLength, dot) * Mathf::Rad2Deg;
}

float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }

Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    Vector3 toTarget = target - current;
    float distance = Magnitude(toTarget);
    if (distance <= maxDistanceDelta || distance == 0.f) return target;
    return current + toTarget / distance * maxDistanceDelta;
}

Vector3 Project(Vector3 v, Vector3 onNormal) {
    float sqrLength = SqrMagnitude(onNormal);
    if (sqrLength < kTinyLength * kTinyLength) return zero;
    return onNormal * (Dot(v, onNormal) / sqrLength);
}

Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    float sqrLength = SqrMagnitude(planeNormal);
    if (sqrLength < kTinyLength * kTinyLength) return v;
    return v - planeNormal * (Dot(v, planeNormal) / sqrLength);
}

Vector3 ClampMagnitude(Vector3 v, float maxLength) {
    if (SqrMagnitude(v) > maxLength * maxLength) return Normalized(v) * maxLength;
    return v;
}

} // namespace Vec

namespace Quat {

Quaternion Identity() { return Quaternion(1.f, 0.f, 0.f, 0.f); }

Quaternion AngleAxis(float degrees, Vector3 axis) {
    Vector3 unit = Vec::Normalized(axis);
    if (unit == Vec::zero) return Identity();
    return glm::angleAxis(degrees * Mathf::Deg2Rad, unit);
}

Quaternion Euler(float x, float y, float z) {
    return AngleAxis(y, Vec::up) * AngleAxis(x, Vec::right) * AngleAxis(z, Vec::forward);
}

Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

namespace {

// The entries of R = Ry(yaw) * Rx(pitch) * Rz(roll) that the angles are read from. ToEuler and
// the single-angle readers share them, so each angle comes out bit for bit the same.
struct EulerMatrix {
    double w, x, y, z, m10, m11;

    explicit EulerMatrix(Quaternion q) {
        q = Normalize(q);
        w = q.w, x = q.x, y = q.y, z = q.z;
        m10 = 2 * (x * y + w * z);
        m11 = 1 - 2 * (x * x + z * z);
    }
    double CosPitch() const { return std::hypot(m10, m11); }
    bool Locked() const {
        // The sum of squares settles all but a hair's breadth around the limit, where the exact
        // length decides: the answer is the one the length alone gives.
        const double square = m10 * m10 + m11 * m11;
        if (square > 1.000001e-10) return false;
        if (square < 0.999999e-10) return true;
        return !(CosPitch() > 1e-5);
    }
    double Pitch() const { return std::atan2(-(2 * (y * z - w * x)), CosPitch()); }
    double Yaw() const {
        if (!Locked()) return std::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y));
        // Gimbal lock: yaw and roll turn about the same axis; give it all to yaw.
        return std::atan2(-(2 * (x * z - w * y)), 1 - 2 * (y * y + z * z));
    }
    double Roll() const { return Locked() ? 0.0 : std::atan2(m10, m11); }
};

constexpr double kToDegrees = 180.0 / 3.14159265358979323846;

} // namespace

Vector3 ToEuler(Quaternion q) {
    const EulerMatrix m(q);
    return {ToFloatDegrees360(m.Pitch() * kToDegrees), ToFloatDegrees360(m.Yaw() * kToDegrees),
            ToFloatDegrees360(m.Roll() * kToDegrees)};
}

float Yaw(Quaternion q) { return ToFloatDegrees360(EulerMatrix(q).Yaw() * kToDegrees); }
float Roll(Quaternion q) { return ToFloatDegrees360(EulerMatrix(q).Roll() * kToDegrees); }

// Both read the entries Yaw and Roll take their angles from, in a form that needs no unit
// quaternion (every entry scaled by the squared length), so nothing is normalised. Their
// rounding, and the arc tangent's, are far below the margins the callers keep; near the
// gimbal lock neither is certain.
namespace {

// Each caller keeps asking about one fixed limit: its cosine or tangent is worked out again
// only when the limit changes.
struct Limit {
    float degrees = std::numeric_limits<float>::quiet_NaN();
    double value = 0;

    double Of(float d, double (*f)(double)) {
        if (!(degrees == d)) {
            degrees = d;
            value = f(d / kToDegrees);
        }
        return value;
    }
};

struct Homogeneous {
    double squared, forwardX, forwardZ, m10, m11;

    explicit Homogeneous(Quaternion q) {
        const double w = q.w, x = q.x, y = q.y, z = q.z;
        squared = w * w + x * x + y * y + z * z;
        forwardX = 2 * (x * z + w * y);
        forwardZ = w * w + z * z - x * x - y * y;
        m10 = 2 * (x * y + w * z);
        m11 = w * w + y * y - x * x - z * z;
    }
    // The pitch's cosine is well clear of the lock's 1e-5 (and nothing is NaN).
    bool ClearOfLock() const { return m10 * m10 + m11 * m11 > 1e-6 * squared * squared; }
};

} // namespace

bool YawsSurelyWithin(Quaternion a, Quaternion b, float degrees) {
    const Homogeneous ha(a), hb(b);
    if (!ha.ClearOfLock() || !hb.ClearOfLock()) return false;
    // Yaw is the angle of the forward axis's (x, z) on the ground.
    const double dot = ha.forwardX * hb.forwardX + ha.forwardZ * hb.forwardZ;
    const double lengths = std::sqrt((ha.forwardX * ha.forwardX + ha.forwardZ * ha.forwardZ) *
                                     (hb.forwardX * hb.forwardX + hb.forwardZ * hb.forwardZ));
    thread_local Limit cosine;
    return std::isfinite(lengths) && dot > cosine.Of(degrees, [](double r) { return std::cos(r); }) * lengths;
}

bool RollSurelyWithin(Quaternion q, float degrees) {
    const Homogeneous h(q);
    if (!h.ClearOfLock()) return false;
    // Roll is the angle of (m11, m10): within `degrees` of level when m11 leads by enough.
    thread_local Limit tangent;
    return h.m11 > 0 && std::fabs(h.m10) < tangent.Of(degrees, [](double r) { return std::tan(r); }) * h.m11;
}

Quaternion FromToRotation(Vector3 from, Vector3 to) {
    Vector3 f = Vec::Normalized(from);
    Vector3 t = Vec::Normalized(to);
    if (f == Vec::zero || t == Vec::zero) return Identity();
    float d = Vec::Dot(f, t);
    if (d >= 1.f - 1e-6f) return Identity();
    if (d <= -1.f + 1e-6f) {
        // Opposite directions: any axis perpendicular to `from` does; prefer a stable one.
        Vector3 axis = Vec::Cross(Vec::right, f);
        if (Vec::SqrMagnitude(axis) < 1e-6f) axis = Vec::Cross(Vec::up, f);
        return glm::angleAxis(Mathf::PI, Vec::Normalized(axis));
    }
    // Half-angle form: (1 + cos, sin * axis) normalised is the rotation by half the angle.
    Vector3 c = Vec::Cross(f, t);
    return Normalize(Quaternion(1.f + d, c.x, c.y, c.z));
}

Quaternion LookRotation(Vector3 forward, Vector3 up) {
    Vector3 z = Vec::Normalized(forward);
    if (z == Vec::zero) return Identity();
    Vector3 x = Vec::Normalized(Vec::Cross(up, z));
    if (x == Vec::zero) return FromToRotation(Vec::forward, z);
    Vector3 y = Vec::Cross(z, x);
    return Normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

float Dot(Quaternion a, Quaternion b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }

Quaternion Normalize(Quaternion q) {
    float length = std::sqrt(Dot(q, q));
    if (!(length > 1e-12f)) return Identity();
    return Quaternion(q.w / length, q.x / length, q.y / length, q.z / length);
}

Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    a = Normalize(a);
    b = Normalize(b);
    float cosTheta = Dot(a, b);
    if (cosTheta < 0.f) { // q and -q are the same rotation: take the short way round
        b = -b;
        cosTheta = -cosTheta;
    }
    if (cosTheta > 1.f - 1e-6f) return Normalize(a * (1.f - t) + b * t);
    float theta = std::acos(cosTheta);
    float sinTheta = std::sin(theta);
    float wa = std::sin((1.f - t) * theta) / sinTheta;
    float wb = std::sin(t * theta) / sinTheta;
    return Normalize(a * wa + b * wb);
}

Quaternion Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    if (Dot(a, b) < 0.f) b = -b;
    return Normalize(a * (1.f - t) + b * t);
}

float Angle(Quaternion a, Quaternion b) {
    Quaternion relative = Inverse(a) * b;
    float sinHalf = std::sqrt(relative.x * relative.x + relative.y * relative.y +
                              relative.z * relative.z);
    return 2.f * std::atan2(sinHalf, std::fabs(relative.w)) * Mathf::Rad2Deg;
}

Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.f) return to;
    return SlerpUnclamped(from, to, std::min(1.f, maxDegrees / angle));
}

Quaternion Inverse(Quaternion q) {
    float sqrLength = Dot(q, q);
    if (!(sqrLength > 0.f)) return Identity();
    return Quaternion(q.w / sqrLength, -q.x / sqrLength, -q.y / sqrLength, -q.z / sqrLength);
}

} // namespace Quat

} // namespace engine
