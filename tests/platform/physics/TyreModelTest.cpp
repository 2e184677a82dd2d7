// The tyre on its own: curve shape, slip and force signs, wheel spin under drive and brake.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/physics/TyreModel.h"

using namespace engine;

namespace {

TEST(WheelFrictionCurve, RisesToTheExtremumThenSettlesOnTheAsymptote) {
    const WheelFrictionCurve c{0.2f, 1.0f, 0.6f, 0.7f, 1.0f};
    EXPECT_EQ(c.Evaluate(0), 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.2f), 1.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(-0.2f), 1.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.6f), 0.7f);
    EXPECT_FLOAT_EQ(c.Evaluate(5.0f), 0.7f);
    float previous = 0;
    for (float s = 0.01f; s <= 0.2f; s += 0.01f) {
        EXPECT_GT(c.Evaluate(s), previous);
        previous = c.Evaluate(s);
    }
    EXPECT_LT(c.Evaluate(0.4f), 1.0f);
    EXPECT_GT(c.Evaluate(0.4f), 0.7f);
    // A curve whose asymptote comes before its extremum drops straight to the asymptote.
    const WheelFrictionCurve steep{0.3f, 1.0f, 0.1f, 0.5f, 1.0f};
    EXPECT_FLOAT_EQ(steep.Evaluate(0.31f), 0.5f);
}

TyreInput Rolling(float speed) {
    TyreInput in;
    in.load = 3000;
    in.forwardSpeed = speed;
    in.radius = 0.33f;
    in.inertia = 1.1f;
    in.dampingRate = 0;
    in.forward = {0.2f, 1.0f, 0.6f, 0.75f, 1.0f};
    in.sideways = {0.15f, 1.0f, 0.45f, 0.7f, 1.0f};
    in.effectiveMass = 300;
    return in;
}

TEST(StepTyre, FreeRollingWheelMakesNoForce) {
    TyreInput in = Rolling(20);
    float omega = 20 / in.radius;
    const TyreResult r = StepTyre(omega, in);
    EXPECT_NEAR(r.forwardForce, 0, 1e-2f);
    EXPECT_NEAR(r.sidewaysForce, 0, 1e-2f);
    EXPECT_NEAR(omega * in.radius, 20, 1e-3f);
}

TEST(StepTyre, LockedWheelSlidesAtTheAsymptote) {
    TyreInput in = Rolling(25);
    in.brakeTorque = 1e5f;
    float omega = 25 / in.radius;
    const TyreResult r = StepTyre(omega, in);
    EXPECT_EQ(omega, 0.0f);
    // Mean over the step: the first parts still roll, the rest slide at -1.
    const TyreResult locked = StepTyre(omega, in);
    EXPECT_FLOAT_EQ(locked.forwardSlip, -1.0f);
    EXPECT_NEAR(locked.forwardForce, -0.75f * in.load, 1.0f);
    EXPECT_LT(r.forwardForce, 0);
}

TEST(StepTyre, DriveSpinsTheWheelUpAndPushesForward) {
    TyreInput in = Rolling(10);
    in.motorTorque = 800;
    float omega = 10 / in.radius;
    TyreResult r;
    for (int i = 0; i < 10; ++i) r = StepTyre(omega, in);
    EXPECT_GT(r.forwardSlip, 0);
    EXPECT_GT(r.forwardForce, 0);
    // Traction below the peak: the torque the tyre passes on balances the drive.
    EXPECT_NEAR(r.forwardForce * in.radius, in.motorTorque, 0.02f * in.motorTorque);
}

TEST(StepTyre, SidewaysSlidingIsOpposedButNeverReversedWithinAStep) {
    TyreInput in = Rolling(0);
    in.sidewaysSpeed = 0.05f; // creeping sideways at a standstill
    float omega = 0;
    const TyreResult r = StepTyre(omega, in);
    EXPECT_LT(r.sidewaysForce, 0);
    // No more than stops this wheel's share of the body in one step: no shaking at rest.
    EXPECT_LE(-r.sidewaysForce * in.dt, in.effectiveMass * in.sidewaysSpeed + 1e-4f);
    EXPECT_FLOAT_EQ(r.sidewaysSlip, 0.05f);
}

TEST(StepTyre, ALockedWheelLosesItsSidewaysGrip) {
    TyreInput in = Rolling(20);
    in.sidewaysSpeed = 2; // about 6 degrees of slip angle
    float rolling = 20 / in.radius;
    const float grip = StepTyre(rolling, in).sidewaysForce;
    in.brakeTorque = 1e5f;
    float locked = 0;
    const float sliding = StepTyre(locked, in).sidewaysForce;
    EXPECT_LT(grip, 0);
    EXPECT_LT(std::fabs(sliding), 0.4f * std::fabs(grip));
}

TEST(StepTyres, EachTyreOfABatchComesOutExactlyAsSteppedAlone) {
    // Four gripping tyres (a group whose lanes all stay below the curves' extremum, which
    // a tyre stepped alone beside idle lanes never is), then rolling, driven, locked, creeping
    // and sliding tyres, over more than one group of lanes.
    std::vector<TyreInput> in(10, Rolling(20));
    std::vector<float> spin = {61.2f, 60.1f, 62.5f, 60.6f, 20 / 0.33f, 31, 0, 0, 60, 58};
    const float grip[4] = {0.5f, -0.8f, 1.2f, 0.2f};
    for (int i = 0; i < 4; ++i) in[i].sidewaysSpeed = grip[i];
    in[2].motorTorque = 300;
    in[3].brakeTorque = 150;
    const int o = 4;
    in[o + 1].motorTorque = 900;
    in[o + 2].brakeTorque = 1e5f;
    in[o + 3] = Rolling(0);
    in[o + 3].sidewaysSpeed = 0.05f;
    in[o + 4].sidewaysSpeed = 7;
    in[o + 4].sideways = {0.3f, 1.1f, 0.2f, 0.6f, 0.9f}; // asymptote before the extremum
    in[o + 5].forwardSpeed = -12;
    std::vector<float> batch = spin;
    std::vector<float*> omegas;
    for (float& w : batch) omegas.push_back(&w);
    std::vector<TyreResult> out(in.size());
    StepTyres(static_cast<int>(in.size()), omegas.data(), in.data(), out.data());
    for (std::size_t i = 0; i < in.size(); ++i) {
        float alone = spin[i];
        const TyreResult r = StepTyre(alone, in[i]);
        EXPECT_EQ(batch[i], alone) << i;
        EXPECT_EQ(out[i].forwardForce, r.forwardForce) << i;
        EXPECT_EQ(out[i].sidewaysForce, r.sidewaysForce) << i;
        EXPECT_EQ(out[i].forwardSlip, r.forwardSlip) << i;
        EXPECT_EQ(out[i].sidewaysSlip, r.sidewaysSlip) << i;
    }
}

TEST(SpinFreeWheel, BrakeStopsButNeverReversesAndDampingSlows) {
    TyreInput in = Rolling(0);
    in.brakeTorque = 500;
    float omega = 3;
    SpinFreeWheel(omega, in);
    EXPECT_EQ(omega, 0.0f);
    in.brakeTorque = 0;
    in.dampingRate = 1;
    omega = 50;
    SpinFreeWheel(omega, in);
    EXPECT_LT(omega, 50);
    EXPECT_GT(omega, 49);
}

} // namespace
