/*
 * Pins the numeric conventions of the scalar, vector and rotation helpers by comparing their
 * results with worked values. Angles are in degrees, positive yaw turns forward toward right, and
 * clamped and unclamped interpolation are told apart. Degenerate input such as zero vectors, empty
 * ranges, NaN and gimbal lock has fixed results too, so callers need no guards of their own for
 * those cases. Rotations are compared through the angle between them or through the vectors they
 * turn, because q and -q mean the same rotation and would fail a plain comparison.
 */
#include "platform/core/Mathf.h"

#include <algorithm>

#include <cmath>

#include <gtest/gtest.h>

#include "platform/core/Random.h"

namespace engine {
namespace {

// The tolerance holds for each axis by itself, not for the distance between the points. A failure
// doesn't end the test, so the remaining axes are still reported.
void ExpectNear(Vector3 expected, Vector3 actual, float tolerance = 1e-5f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// ---- scalars ----

TEST(Mathf, LerpClampsItsFactorAndUnclampedDoesNot) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(10, 20, 0.25f), 12.5f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(10, 20, -1), 10);
    EXPECT_FLOAT_EQ(Mathf::Lerp(10, 20, 2), 20);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(10, 20, 2), 30);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 40), 1);
    // A range that runs downward works too: (15 - 20) / (10 - 20) = 0.5.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(20, 10, 15), 0.5f);
    // An empty range would divide 2 by 0; the agreed answer is 0.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(5, 5, 7), 0);
    EXPECT_EQ(Mathf::Clamp(7, 0, 5), 5);
    EXPECT_EQ(Mathf::Clamp(-7, 0, 5), 0);
    EXPECT_FLOAT_EQ(Mathf::Clamp01(-0.5f), 0);
}

// The difference is wrapped into (-180, 180]: from 350 to 10 it is -340, and adding a full turn
// gives 20. A half turn has two equally short arcs and is reported as +180, even when the target
// is written as -180.
TEST(Mathf, AnglesTakeTheShortestArc) {
    struct Case { float current, target, delta; };
    const Case cases[] = {
        {0, 90, 90},   {350, 10, 20},  {10, 350, -20}, {0, 180, 180},
        {0, -180, 180}, {0, 540, 180}, {720, 0, 0},    {-90, 90, 180},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.delta, 1e-4f)
            << c.current << " -> " << c.target;
    }
    // The result starts at the current angle and isn't wrapped: 350 + 20 * 0.5 = 360, not 0.
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360, 1e-4f);
    EXPECT_NEAR(Mathf::LerpAngle(10, 350, 0.5f), 0, 1e-4f);
    // The factor 3 clamps to 1, so the answer is 10 - 20 = -10, the same heading as 350.
    EXPECT_NEAR(Mathf::LerpAngle(10, 350, 3), -10, 1e-4f);
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 5), 355, 1e-4f);
    // When the step covers the gap the target comes back as it was passed, 10 and not 370.
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 50), 10, 1e-4f);
}

TEST(Mathf, RepeatPingPongAndMoveTowards) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(7.5f, 3), 1.5f);
    // Negative input wraps upward into the range, where a plain fmod would leave -1.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 3), 2);
    // One cycle is twice the length, here 6: 4 is on the way back, at 3 - 1 = 2, and 7 has begun
    // the next climb, at 1.
    EXPECT_FLOAT_EQ(Mathf::PingPong(4, 3), 2);
    EXPECT_FLOAT_EQ(Mathf::PingPong(7, 3), 1);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    // The step is given as a positive distance; its direction comes from the target.
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, -10, 3), -3);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
    // Zero counts as positive, so the sign can be used as a factor without wiping out a value.
    EXPECT_FLOAT_EQ(Mathf::Sign(0), 1);
    EXPECT_FLOAT_EQ(Mathf::Sign(-0.1f), -1);
}

// The velocity is passed by reference and carries the motion from one call to the next, so the
// loop must keep the same variable. Its 200 steps of 0.02 cover 4 seconds, many times the
// smoothing time of 0.3.
TEST(Mathf, SmoothDampReachesTargetWithoutOvershootAndToleratesZeroTime) {
    float velocity = 0, value = 0;
    for (int i = 0; i < 200; ++i) {
        value = Mathf::SmoothDamp(value, 10, velocity, 0.3f, Mathf::Infinity, 0.02f);
        ASSERT_LE(value, 10.f);
    }
    EXPECT_NEAR(value, 10, 1e-3f);

    // Speed cap: the spring never sees the target farther away than maxSpeed * smoothTime.
    velocity = 0;
    float capped = Mathf::SmoothDamp(0, 1000, velocity, 0.1f, 5, 0.02f);
    EXPECT_LE(capped, 5 * 0.1f);

    // A zero time step must leave both value and velocity alone; working out a speed from it would
    // divide by zero.
    velocity = 2;
    EXPECT_FLOAT_EQ(Mathf::SmoothDamp(3, 3, velocity, 0.3f, Mathf::Infinity, 0), 3);
    EXPECT_FLOAT_EQ(velocity, 2);
}

TEST(Mathf, RoundingSendsHalvesToEven) {
    struct Case { float v; int rounded; };
    // 2.4999998f and 2.5000002f are the floats next to 2.5, so they show that just an exact half
    // goes to even. 8388609 is 2^23 + 1, where floats are 1 apart: adding 0.5 before a floor would
    // already turn it into 8388610.
    const Case cases[] = {
        {0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2},
        {2.4999998f, 2}, {2.5000002f, 3}, {7.f, 7}, {-7.6f, -8}, {8388609.f, 8388609},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.v), c.rounded) << c.v;
        EXPECT_EQ(Mathf::Round(c.v), static_cast<float>(c.rounded)) << c.v;
    }
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::CeilToInt(1.01f), 2);
    // Out-of-range values saturate instead of wrapping.
    EXPECT_EQ(Mathf::RoundToInt(1e20f), std::numeric_limits<int>::max());
    // Casting an infinity, a NaN or an out-of-range float to int is undefined in C++, so these
    // results must be chosen before the cast.
    EXPECT_EQ(Mathf::FloorToInt(-Mathf::Infinity), std::numeric_limits<int>::min());
    EXPECT_EQ(Mathf::CeilToInt(std::nanf("")), 0);
}

// The tolerance grows with the values: a gap of 0.5 passes at a million, while 0.0001 fails at 1.
// Around zero it shrinks so far that 1e-30 is still told apart from 0.
TEST(Mathf, Approximately) {
    EXPECT_TRUE(Mathf::Approximately(1.f, 1.f + 1e-7f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Mathf::Approximately(1.f, 1.0001f));
    EXPECT_TRUE(Mathf::Approximately(0.f, 0.f));
    EXPECT_FALSE(Mathf::Approximately(0.f, 1e-30f));
}

// ---- vectors ----

TEST(Vec, AnglesAreUnsignedOrSignedByAxis) {
    EXPECT_NEAR(Vec::Angle(Vec::forward, Vec::right), 90, 1e-4f);
    EXPECT_NEAR(Vec::Angle(Vec::forward, Vec::back), 180, 1e-4f);
    EXPECT_NEAR(Vec::Angle(Vec::forward, Vector3(0, 0, 5)), 0, 1e-4f);
    EXPECT_NEAR(Vec::Angle(Vec::forward, Vector3(1, 0, 1)), 45, 1e-4f);
    // At 0.001 radians the cosine is about 1 - 5e-7, a handful of float steps below 1. An arc
    // cosine taken in single precision would be too coarse for this tolerance.
    EXPECT_NEAR(Vec::Angle(Vec::forward, Vector3(0.001f, 0, 1)), 0.0572958f, 1e-5f);
    EXPECT_EQ(Vec::Angle(Vec::zero, Vec::right), 0);
    // Turning forward toward right is a positive turn about up.
    EXPECT_NEAR(Vec::SignedAngle(Vec::forward, Vec::right, Vec::up), 90, 1e-4f);
    EXPECT_NEAR(Vec::SignedAngle(Vec::forward, Vec::left, Vec::up), -90, 1e-4f);
    EXPECT_NEAR(Vec::SignedAngle(Vec::forward, Vec::right, Vec::down), -90, 1e-4f);
}

TEST(Vec, DegenerateInputGivesNoNaN) {
    EXPECT_EQ(Vec::Normalized(Vec::zero), Vec::zero);
    // A vector this short counts as having no direction, so it gives zero and not a unit vector.
    EXPECT_EQ(Vec::Normalized(Vector3(1e-7f, 0, 0)), Vec::zero);
    ExpectNear(Vec::Normalized(Vector3(3, 0, 4)), {0.6f, 0, 0.8f});
    EXPECT_EQ(Vec::Project(Vector3(1, 2, 3), Vec::zero), Vec::zero);
    EXPECT_EQ(Vec::ProjectOnPlane(Vector3(1, 2, 3), Vec::zero), Vector3(1, 2, 3));
    // Start and target coincide and the step is zero, so dividing the step by the distance would
    // be 0 / 0.
    EXPECT_EQ(Vec::MoveTowards(Vec::one, Vec::one, 0), Vec::one);
    EXPECT_EQ(Vec::ClampMagnitude(Vec::zero, 0), Vec::zero);
}

TEST(Vec, ProjectionsAndMoves) {
    // The length of the second vector must not matter: the dot product 10 over the squared length
    // 25 gives 0.4, and 0.4 * 5 = 2.
    ExpectNear(Vec::Project(Vector3(1, 2, 3), Vector3(0, 5, 0)), {0, 2, 0});
    ExpectNear(Vec::ProjectOnPlane(Vector3(1, 2, 3), Vector3(0, 5, 0)), {1, 0, 3});
    ExpectNear(Vec::MoveTowards(Vec::zero, Vector3(10, 0, 0), 4), {4, 0, 0});
    ExpectNear(Vec::MoveTowards(Vec::zero, Vector3(1, 0, 0), 4), {1, 0, 0});
    ExpectNear(Vec::ClampMagnitude(Vector3(0, 30, 40), 5), {0, 3, 4});
    ExpectNear(Vec::ClampMagnitude(Vector3(0, 3, 0), 5), {0, 3, 0});
    ExpectNear(Vec::Lerp(Vec::zero, Vec::one, 2), Vec::one);
    ExpectNear(Vec::Cross(Vec::forward, Vec::right), Vec::up);
    EXPECT_FLOAT_EQ(Vec::Distance(Vector3(1, 1, 1), Vector3(4, 5, 1)), 5);
}

// ---- rotations ----

TEST(Quat, PositiveYawTurnsForwardTowardRight) {
    // The first check goes straight to glm, in radians; the wrappers in degrees must turn the same
    // way, so that both can be mixed.
    ExpectNear(glm::angleAxis(90 * Mathf::Deg2Rad, Vec::up) * Vec::forward, Vec::right);
    ExpectNear(Quat::AngleAxis(90, Vec::up) * Vec::forward, Vec::right);
    ExpectNear(Quat::Euler(0, 90, 0) * Vec::forward, Vec::right);
    ExpectNear(Quat::Euler(0, 90, 0) * Vec::right, Vec::back);
    // Positive pitch tips the nose down; positive roll turns right toward up.
    ExpectNear(Quat::Euler(90, 0, 0) * Vec::forward, Vec::down);
    ExpectNear(Quat::Euler(0, 0, 90) * Vec::right, Vec::up);
}

TEST(Quat, EulerAppliesRollThenPitchThenYaw) {
    // A quaternion product applies its rightmost factor first: roll 10 about forward, then pitch
    // 20, then yaw 30. Euler takes the same angles as x = pitch, y = yaw, z = roll.
    Quaternion composed = Quat::AngleAxis(30, Vec::up) * Quat::AngleAxis(20, Vec::right) *
                          Quat::AngleAxis(10, Vec::forward);
    EXPECT_NEAR(Quat::Angle(Quat::Euler(20, 30, 10), composed), 0, 1e-3f);
    // Pitch after yaw would differ: check the order actually matters here.
    Quaternion otherOrder = Quat::AngleAxis(20, Vec::right) * Quat::AngleAxis(30, Vec::up) *
                            Quat::AngleAxis(10, Vec::forward);
    EXPECT_GT(Quat::Angle(Quat::Euler(20, 30, 10), otherOrder), 1);
}

TEST(Quat, ToEulerRoundTripsIntoZeroTo360) {
    // The pitches stay short of straight up or down (280 stands for -80), so each rotation has one
    // set of angles and can be compared axis by axis.
    const Vector3 cases[] = {
        {0, 0, 0},   {10, 20, 30},  {-10, -20, -30}, {80, 170, 250},
        {280, 359, 1}, {45, 0, 0},  {0, 0, 359.5f},  {89, 45, 10},
    };
    for (Vector3 e : cases) {
        Vector3 back = Quat::ToEuler(Quat::Euler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.f);
            EXPECT_LT(back[i], 360.f);
        }
        // Negative angles are wrapped first, -10 to 350. The comparison then goes through
        // DeltaAngle, so 359.999 against 0 is a tiny error and not a whole turn.
        Vector3 expected{Mathf::Repeat(e.x, 360), Mathf::Repeat(e.y, 360), Mathf::Repeat(e.z, 360)};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(std::fabs(Mathf::DeltaAngle(back[i], expected[i])), 0, 2e-3f)
                << e.x << "," << e.y << "," << e.z << " axis " << i;
    }
    // Gimbal lock: the rotation survives even though the angles cannot.
    Quaternion locked = Quat::Euler(90, 30, 20);
    // With the pitch at 90, yaw and roll turn about the same line and merge: yaw 30 with roll 20
    // equals yaw 10 with roll 0. The roll is therefore fixed at 0 and the rotations are compared,
    // not the angles.
    EXPECT_NEAR(Quat::Angle(Quat::Euler(Quat::ToEuler(locked)), locked), 0, 1e-2f);
    EXPECT_EQ(Quat::ToEuler(locked).z, 0);
    // The single-angle readers stand in for ToEuler in race logic: they must match to the bit.
    for (Quaternion q : {locked, Quat::Euler(-90, 10, 5), Quat::Euler(10, 200, 300), Quaternion(0.3f, -0.2f, 0.9f, 0.1f)}) {
        EXPECT_EQ(Quat::Yaw(q), Quat::ToEuler(q).y);
        EXPECT_EQ(Quat::Roll(q), Quat::ToEuler(q).z);
    }
    for (Vector3 e : cases) {
        EXPECT_EQ(Quat::Yaw(Quat::Euler(e)), Quat::ToEuler(Quat::Euler(e)).y);
        EXPECT_EQ(Quat::Roll(Quat::Euler(e)), Quat::ToEuler(Quat::Euler(e)).z);
    }
}

// The cheap tests may only say "certainly" where the angles agree, right up to their limits,
// also for quaternions of any length and near the gimbal lock.
TEST(Quat, SureTestsNeverContradictTheAngles) {
    // A fixed seed makes the draws repeat, so a failing k can be found again.
    Random::InitState(7);
    int sureYaws = 0, sureRolls = 0;
    for (int k = 0; k < 20000; ++k) {
        // Multiplying by the scale changes the quaternion's length but not the rotation it stands
        // for, and the tests must cope without normalizing.
        const float scale = Random::Range(0.5f, 2.0f);
        const Vector3 e{Random::Range(-95.f, 95.f), Random::Range(0.f, 360.f), Random::Range(0.f, 360.f)};
        const Quaternion a = Quat::Euler(e) * scale;
        const Quaternion b = Quat::Euler(Random::Range(-95.f, 95.f), Random::Range(0.f, 360.f), Random::Range(0.f, 360.f));
        const float limit = Random::Range(5.f, 170.f);
        // A false answer claims nothing, so just the true ones are checked against the real
        // angles. The 1e-3 allows for rounding in those angles.
        if (Quat::YawsSurelyWithin(a, b, limit)) {
            ++sureYaws;
            EXPECT_LT(std::fabs(Mathf::DeltaAngle(Quat::Yaw(a), Quat::Yaw(b))), limit + 1e-3f) << k;
        }
        // The roll test is asked for limits below 90 degrees, hence the cap at 89.
        if (Quat::RollSurelyWithin(a, std::min(limit, 89.f))) {
            ++sureRolls;
            EXPECT_LT(std::fabs(Mathf::DeltaAngle(0, Quat::Roll(a))), std::min(limit, 89.f) + 1e-3f) << k;
        }
    }
    // And they do settle most cases, or they would spare nothing.
    EXPECT_GT(sureYaws, 5000);
    EXPECT_GT(sureRolls, 5000);
}

TEST(Quat, LookRotationAndFromTo) {
    ExpectNear(Quat::LookRotation(Vec::right) * Vec::forward, Vec::right);
    ExpectNear(Quat::LookRotation(Vec::right) * Vec::up, Vec::up);
    EXPECT_NEAR(Quat::Angle(Quat::LookRotation(Vec::right), Quat::Euler(0, 90, 0)), 0, 1e-3f);
    Quaternion look = Quat::LookRotation(Vector3(1, 1, 1), Vec::up);
    ExpectNear(look * Vec::forward, Vec::Normalized(Vector3(1, 1, 1)));
    EXPECT_NEAR(Vec::Dot(look * Vec::right, Vec::up), 0, 1e-5f); // no roll
    // A zero direction gives no heading to look along, so the result is no rotation.
    EXPECT_EQ(Quat::LookRotation(Vec::zero), Quat::Identity());
    // Looking along the up vector leaves the roll undefined, since their cross product is zero.
    // Forward must still land on the target.
    ExpectNear(Quat::LookRotation(Vec::up, Vec::up) * Vec::forward, Vec::up);

    // Opposite vectors have no single shortest turn: their cross product is zero and a
    // perpendicular axis has to be picked. The check asks where the first vector lands, not which
    // axis was used.
    const std::pair<Vector3, Vector3> pairs[] = {
        {Vec::forward, Vec::right}, {Vec::up, Vector3(1, 2, 3)}, {Vec::forward, Vec::back},
        {Vec::right, Vec::left},    {Vec::up, Vec::down},       {Vec::forward, Vector3(0, 0, 3)},
    };
    for (auto [from, to] : pairs)
        ExpectNear(Quat::FromToRotation(from, to) * Vec::Normalized(from), Vec::Normalized(to), 1e-4f);
    EXPECT_EQ(Quat::FromToRotation(Vec::zero, Vec::up), Quat::Identity());
}

TEST(Quat, InterpolationTakesTheShortPathAndClamps) {
    Quaternion a = Quat::Euler(0, 10, 0);
    Quaternion b = -Quat::Euler(0, 50, 0); // same rotation as +q, opposite hemisphere
    // Blending the raw components would go the long way round, as b is negated. The short path
    // from 10 to 50 has its middle at 30.
    EXPECT_NEAR(Quat::Angle(Quat::Slerp(a, b, 0.5f), Quat::Euler(0, 30, 0)), 0, 1e-3f);
    EXPECT_NEAR(Quat::Angle(Quat::Lerp(a, b, 0.5f), Quat::Euler(0, 30, 0)), 0, 1e-3f);
    EXPECT_NEAR(Quat::Angle(Quat::Slerp(a, b, 5), Quat::Euler(0, 50, 0)), 0, 1e-3f);
    EXPECT_NEAR(Quat::Angle(Quat::Lerp(a, b, -5), a), 0, 1e-3f);
    // Without the clamp the turn goes on past b: 10 + 2 * 40 = 90.
    EXPECT_NEAR(Quat::Angle(Quat::SlerpUnclamped(a, b, 2), Quat::Euler(0, 90, 0)), 0, 1e-3f);
    EXPECT_NEAR(Quat::Angle(a, b), 40, 1e-3f);
    EXPECT_NEAR(Quat::Angle(a, a), 0, 1e-3f);

    EXPECT_NEAR(Quat::Angle(Quat::RotateTowards(a, b, 15), Quat::Euler(0, 25, 0)), 0, 1e-3f);
    // The step of 100 exceeds the 40 degrees between them, so the turn stops at b.
    EXPECT_NEAR(Quat::Angle(Quat::RotateTowards(a, b, 100), b), 0, 1e-3f);
    ExpectNear(Quat::Inverse(Quat::Euler(0, 90, 0)) * Vec::right, Vec::forward);
}

} // namespace
} // namespace engine
