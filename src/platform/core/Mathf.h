#pragma once
// Scalar, vector and rotation helpers in the game's conventions: +x right, +y up, +z forward
// (left-handed), angles in degrees, a positive yaw turns forward toward right. Everything here is
// free of NaN for degenerate input (zero vectors, zero lengths), because those values reach the
// physics and a single NaN there poisons a whole race.
#include <cmath>
#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Color = glm::vec4; // rgba, 0..1

namespace Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.f;
inline constexpr float Rad2Deg = 180.f / PI;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
// The smallest positive float (a denormal): the floor of Approximately's tolerance.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

// The small helpers are inline: physics and the drivers call them thousands of times a step.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }

inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); } // t clamped to [0,1]
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Clamped; 0 when a == b.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }
float LerpAngle(float a, float b, float t);   // shortest arc, degrees
float DeltaAngle(float current, float target); // in (-180, 180]

float Repeat(float t, float length); // t wrapped into [0, length)
float PingPong(float t, float length);

float MoveTowards(float current, float target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);
// Critically damped spring toward target; velocity is carried by the caller between calls.
// A zero or negative deltaTime leaves current and velocity as they are.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);

float Sign(float v); // 1 for v >= 0, else -1
// Equal within a relative tolerance of 1e-6 (for values near zero, a few denormals).
bool Approximately(float a, float b);

float Round(float v); // halves to even
// Whole-number conversions saturate at the int range and give 0 for NaN.
int RoundToInt(float v); // halves to even
int FloorToInt(float v);
int CeilToInt(float v);

} // namespace Mathf

namespace Vec {

inline float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float SqrMagnitude(Vector3 v) { return Dot(v, v); }
inline float Magnitude(Vector3 v) { return std::sqrt(SqrMagnitude(v)); }
inline float Distance(Vector3 a, Vector3 b) { return Magnitude(a - b); }

float Angle(Vector3 from, Vector3 to); // unsigned degrees, 0 for zero vectors
// Angle from `from` to `to`, positive when the turn is clockwise seen looking along `axis`
// (so with axis = up, turning forward toward right is positive).
float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
Vector3 Normalized(Vector3 v); // zero vector for tiny input, never NaN
Vector3 Lerp(Vector3 a, Vector3 b, float t); // clamped
Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t);
Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
Vector3 Project(Vector3 v, Vector3 onNormal);
Vector3 ClampMagnitude(Vector3 v, float maxLength);

inline constexpr Vector3 zero{0, 0, 0};
inline constexpr Vector3 one{1, 1, 1};
inline constexpr Vector3 up{0, 1, 0};
inline constexpr Vector3 down{0, -1, 0};
inline constexpr Vector3 forward{0, 0, 1};
inline constexpr Vector3 back{0, 0, -1};
inline constexpr Vector3 right{1, 0, 0};
inline constexpr Vector3 left{-1, 0, 0};

} // namespace Vec

namespace Quat {

Quaternion Identity();
// Composed as yaw(y) * pitch(x) * roll(z): roll is applied first, then pitch, then yaw.
Quaternion Euler(Vector3 degrees);
Quaternion Euler(float x, float y, float z);
// Degrees, each in [0, 360). Round-trips Euler() away from gimbal lock; at pitch +-90 the roll
// is folded into the yaw and reads back as 0.
Vector3 ToEuler(Quaternion q);
// ToEuler(q).y and ToEuler(q).z, exactly, for a third of the work.
float Yaw(Quaternion q);
float Roll(Quaternion q);
// Cheap tests that spare the arc tangents where they could not change a decision. True: the
// yaws of a and b certainly lie less than `degrees` (under 180) apart, measured the short way
// round; the roll certainly lies less than `degrees` (under 90) either side of level. False
// means "not certain": ask Yaw or Roll.
bool YawsSurelyWithin(Quaternion a, Quaternion b, float degrees);
bool RollSurelyWithin(Quaternion q, float degrees);
Quaternion AngleAxis(float degrees, Vector3 axis); // identity for a zero axis
// Rotation whose forward is `forward` and whose up lies in the plane of forward and `up`.
// Identity for a zero forward; when up is parallel to forward the shortest turn from +z is used.
Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3(0, 1, 0));
Quaternion FromToRotation(Vector3 from, Vector3 to); // identity when either is zero
Quaternion Slerp(Quaternion a, Quaternion b, float t); // clamped, shortest path
Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
Quaternion Lerp(Quaternion a, Quaternion b, float t); // normalised, clamped, shortest path
Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
float Angle(Quaternion a, Quaternion b); // degrees, in [0, 180]
Quaternion Inverse(Quaternion q);
float Dot(Quaternion a, Quaternion b);
Quaternion Normalize(Quaternion q); // identity for a zero quaternion

} // namespace Quat

} // namespace engine
