// Scenario tests of the stock cars on flat ground: how they accelerate, brake, slide, corner and
// crash, with the tyres, gearbox and aids working together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/WheelCollider.h"
#include "support/DrivingFixture.h"

using namespace engine;
using namespace testsupport;

namespace {

class StockCarTest : public ::testing::TestWithParam<CarKind> {
protected:
    const CarSpec& carSpec() const { return StockCar(GetParam()); }
    DrivingFixture f;
};

// Google Test needs these suffixes to be unique and made of letters, digits and underscores, so
// the stock cars' names must be too.
std::string KindName(const ::testing::TestParamInfo<CarKind>& info) { return StockCar(info.param).name; }

// Settles the car on its wheels before the test drives it.
CarController& ParkedCar(DrivingFixture& f, const CarSpec& carSpec) {
    CarController& car = f.AddCar(carSpec);
    f.Step(25);
    return car;
}

TEST_P(StockCarTest, FullThrottleReachesTopSpeedWithoutPassingIt) {
    CarController& car = ParkedCar(f, carSpec());
    const float start = f.time();
    const auto samples = f.Drive(car, 40, [](float, CarController& c) { c.throttleInput = 1; });
    // reached100 stays at -1 if the car never gets to 100, which then fails the 3 s lower bound.
    float fastest = 0, reached100 = -1;
    for (const DriveSample& s : samples) {
        fastest = std::max(fastest, s.speed);
        if (reached100 < 0 && s.speed >= 100) reached100 = s.time - start;
    }
    EXPECT_LE(fastest, car.maxspeed);
    EXPECT_GE(samples.back().speed, 0.97f * car.maxspeed);
    EXPECT_GE(reached100, 3.0f);
    EXPECT_LE(reached100, 12.0f);
    EXPECT_EQ(car.currentGear, static_cast<int>(car.gearRatios.size()));
}

// 100 km/h is 27.8 m/s, so v²/(2d) puts the mean deceleration between about 15.4 m/s² for 25 m and
// 6.4 m/s² for 60 m.
TEST_P(StockCarTest, FullBrakeFrom100StopsWithin25To60Metres) {
    CarController& car = ParkedCar(f, carSpec());
    LaunchAt(car, 100);
    const Vector3 start = car.transform().position();
    const auto samples = f.Drive(car, 6, [](float, CarController& c) { c.brakeInput = 1; });
    // Takes the first sample below 0.5. Speed is signed, so the later reversing samples satisfy
    // the condition too and must not be chosen.
    const auto stop = std::find_if(samples.begin(), samples.end(), [](const DriveSample& s) { return s.speed < 0.5f; });
    ASSERT_NE(stop, samples.end());
    const float distance = Vec::Distance(start, stop->position);
    EXPECT_GE(distance, 25.0f);
    EXPECT_LE(distance, 60.0f);
    // Held at a standstill, full brake backs the car up (the AI's way out of a wall).
    EXPECT_EQ(car.direction, -1);
    EXPECT_EQ(car.currentGear, -1);
    EXPECT_LT(samples.back().speed, -20.0f);
    EXPECT_GE(samples.back().speed, -car.maxReverseSpeed - 0.5f);
}

TEST_P(StockCarTest, HandbrakeAtSpeedSlidesTheRearAndTurnsTheCar) {
    CarController& car = ParkedCar(f, carSpec());
    LaunchAt(car, 80);
    const float heading = car.transform().eulerAngles().y;
    const auto samples = f.Drive(car, 2.5f, [](float t, CarController& c) {
        c.steerInput = 0.3f;
        c.handbrakeInput = t > 0.8f ? 1.0f : 0.0f;
    });
    float rearSlip = 0, turned = 0;
    for (const DriveSample& s : samples) {
        // Wheels are ordered front left, front right, rear left, rear right, so 2 and 3 are the
        // rear pair.
        rearSlip = std::max({rearSlip, std::fabs(s.wheels[2].sidewaysSlip), std::fabs(s.wheels[3].sidewaysSlip)});
        // DeltaAngle takes the short way round: from 350 to 10 degrees is 20, not 340.
        turned = std::max(turned, std::fabs(Mathf::DeltaAngle(heading, s.heading)));
    }
    // Past the extremum slip the friction curve has gone over its peak, which is what separates a
    // slide from hard cornering.
    EXPECT_GT(rearSlip, car.rearLeftWheelCollider->sidewaysFriction.extremumSlip);
    EXPECT_GT(turned, 60.0f);
}

TEST_P(StockCarTest, FullSteerAt40DrivesASteadyCircleOnAllWheels) {
    CarController& car = ParkedCar(f, carSpec());
    LaunchAt(car, 40);
    const auto samples = f.Drive(car, 10, [](float, CarController& c) {
        c.steerInput = 1;
        // Proportional throttle: 0.4 at 38 km/h, full at 35 or less, none at 40 or more. Holding
        // the circle takes some throttle, so the car settles below 40, and the speed floor checked
        // at the end is 25.
        c.throttleInput = Mathf::Clamp01((40 - c.speed) * 0.2f);
    });
    float minYaw = 1e9f, maxYaw = -1e9f, minSpeed = 1e9f, maxSpeed = -1e9f;
    for (const DriveSample& s : samples) {
        EXPECT_EQ(s.grounded(), 4) << "at " << s.time << " s";
        // Ground contact is checked from the start, but the spread of yaw rate and speed is taken
        // from about the last 4 of the 10 s.
        if (s.time < samples.front().time + 6) continue; // settling into the circle
        minYaw = std::min(minYaw, s.yawRate);
        maxYaw = std::max(maxYaw, s.yawRate);
        minSpeed = std::min(minSpeed, s.speed);
        maxSpeed = std::max(maxSpeed, s.speed);
    }
    EXPECT_GT(minYaw, 20.0f); // turning right all the time
    EXPECT_LT(maxYaw - minYaw, 0.05f * maxYaw);
    EXPECT_LT(maxSpeed - minSpeed, 1.0f);
    EXPECT_GT(minSpeed, 25.0f);
}

TEST_P(StockCarTest, ParkedCarStaysStill) {
    CarController& car = ParkedCar(f, carSpec());
    const Vector3 start = car.transform().position();
    const Quaternion facing = car.transform().rotation();
    f.Drive(car, 5, nullptr);
    EXPECT_LT(Vec::Distance(start, car.transform().position()), 1e-3f);
    EXPECT_LT(Quat::Angle(facing, car.transform().rotation()), 0.05f);
    // Settled at the springs' target, each visual wheel standing on the ground.
    const Transform* models[] = {car.frontLeftWheelTransform, car.frontRightWheelTransform, car.rearLeftWheelTransform,
                                 car.rearRightWheelTransform};
    // models has to follow the same wheel order as car.wheels(), because the two are matched by
    // index.
    for (int i = 0; i < 4; ++i) {
        WheelCollider* w = car.wheels()[i];
        EXPECT_NEAR(w->suspensionTravel(), 0.5f, 0.02f);
        Vector3 p;
        Quaternion q;
        w->GetWorldPose(p, q);
        EXPECT_NEAR(p.y, w->radius, 0.01f);
        EXPECT_LT(Vec::Distance(models[i]->position(), p), 1e-4f);
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        // Each spring carries its share of the weight: a sprung mass of 300 kg gives 2943 N,
        // within 2 percent.
        EXPECT_NEAR(hit.force, w->sprungMass() * 9.81f, 0.02f * hit.force);
        EXPECT_EQ(hit.collider->gameObject().name, "Ground");
    }
}

INSTANTIATE_TEST_SUITE_P(Cars, StockCarTest, ::testing::ValuesIn(StockCarKinds()), KindName);

// A wall across the road: a solid box, and a barrier of bare triangles with no thickness.
struct WallCase {
    const char* name;
    bool mesh;
};

class WallTest : public ::testing::TestWithParam<std::tuple<CarKind, WallCase>> {};

TEST_P(WallTest, CarAtTopSpeedStopsAtTheWall) {
    const auto [kind, wall] = GetParam();
    DrivingFixture f;
    constexpr float face = 60;
    GameObject& barrier = f.world.CreateGameObject("Wall");
    if (wall.mesh) {
        barrier.transform().SetPosition(Vector3(0, 0, face));
        // Two triangles sharing the diagonal from corner 0 to corner 2, standing exactly at z =
        // 60. At 200 km/h a car covers 1.1 m in one 0.02 s step, so a sheet without thickness
        // could be skipped between steps.
        barrier.AddComponent<MeshCollider>().SetMesh({{-15, 0, 0}, {15, 0, 0}, {15, 3, 0}, {-15, 3, 0}}, {0, 1, 2, 0, 2, 3});
    } else {
        // The centre sits half a thickness back, so the near side is at 60 as with the mesh, and
        // the box rises from 0 to 3 m.
        barrier.transform().SetPosition(Vector3(0, 1.5f, face + 0.15f));
        barrier.AddComponent<BoxCollider>().size = Vector3(30, 3, 0.3f);
    }
    CarController& car = ParkedCar(f, StockCar(kind));
    LaunchAt(car, car.maxspeed);
    const float halfLength = 0.5f * StockCar(kind).bodySize.z;
    const auto samples = f.Drive(car, 4, [](float, CarController& c) { c.throttleInput = 1; });
    // Tested on all samples, since a car that went through and came back would look fine at the
    // end. With a half length of 2.15 the centre must stay below 58.15.
    for (const DriveSample& s : samples) EXPECT_LT(s.position.z + halfLength, face + 0.3f) << "at " << s.time << " s";
    EXPECT_NEAR(samples.back().speed, 0.0f, 2.0f);
    EXPECT_GT(samples.back().position.z + halfLength, face - 1.0f); // it got there
}

INSTANTIATE_TEST_SUITE_P(Cars, WallTest,
                         ::testing::Combine(::testing::ValuesIn(StockCarKinds()),
                                            ::testing::Values(WallCase{"Box", false}, WallCase{"Mesh", true})),
                         [](const auto& info) {
                             // Joins both parameters, such as HeavyBox and HeavyMesh, so that the
                             // names stay unique across the combinations.
                             return StockCar(std::get<0>(info.param)).name + std::get<1>(info.param).name;
                         });

} // namespace
