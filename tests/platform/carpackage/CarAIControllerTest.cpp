// The package's own driver (traffic): round a waypoint loop on the test ring, and stopping for a
// car standing in the road.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/carpackage/CarAIController.h"
#include "platform/core/Transform.h"
#include "support/DrivingFixture.h"
#include "support/TestTrack.h"

using namespace engine;
using namespace testsupport;

namespace {

class CarAIControllerTest : public ::testing::Test {
protected:
    CarAIControllerTest() {
        RingTrackSpec carSpec;
        carSpec.radius = 80;
        carSpec.segments = 240;
        carSpec.lanes = 4;
        carSpec.waypoints = 24;
        track = BuildRingTrack(f.world, carSpec);
    }
    CarController& Traffic(float angle) {
        GameObject& car = SpawnCar(f.world, StockCar(CarKind::Balanced), track.PointAt(angle) + Vector3(0, 0.05f, 0),
                                   track.HeadingAt(angle));
        CarAIController& driver = car.AddComponent<CarAIController>();
        driver.waypointsContainer = track.route;
        driver.maximumSpeed = 70;
        driver.currentWaypointIndex = static_cast<int>(angle / (2 * Mathf::PI) * track.plan.waypoints) + 1;
        return *car.GetComponent<CarController>();
    }
    static float Angle(const CarController& car) {
        const Vector3 p = car.transform().position();
        return std::atan2(p.z, p.x);
    }
    DrivingFixture f{1}; // the ring is the ground
    RingTrack track;
};

TEST_F(CarAIControllerTest, FollowsTheLoopOnTheRoad) {
    CarController& car = Traffic(0);
    EXPECT_TRUE(car.externalController);
    float travelled = 0, previous = Angle(car);
    for (int i = 0; i < 1500; ++i) {
        f.Step();
        const float a = Angle(car);
        travelled += Mathf::DeltaAngle(previous * Mathf::Rad2Deg, a * Mathf::Rad2Deg);
        previous = a;
        const Vector3 p = car.transform().position();
        ASSERT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), track.plan.radius, 0.5f * track.plan.width - 1) << "at step " << i;
    }
    EXPECT_GT(travelled, 360.0f); // more than a lap in 30 s, counter-clockwise
    EXPECT_GT(car.speed, 50.0f);
    EXPECT_LE(car.speed, 70.5f);
}

TEST_F(CarAIControllerTest, StopsBehindACarStandingInTheRoad) {
    CarController& stopped = f.AddCar(StockCar(CarKind::Heavy), track.PointAt(0.6f), track.HeadingAt(0.6f));
    stopped.canControl = false; // held on its handbrake
    const Vector3 parkedAt = stopped.transform().position();
    CarController& car = Traffic(0);
    f.Step(750);
    const float gap = Vec::Distance(car.transform().position(), stopped.transform().position());
    EXPECT_LT(std::fabs(car.speed), 2.0f);
    EXPECT_GT(gap, 4.6f); // not in it
    EXPECT_LT(gap, 20.0f);
    // Never touched (held on a swell by its rear wheels alone it creeps a few centimetres).
    EXPECT_LT(Vec::Distance(parkedAt, stopped.transform().position()), 0.5f);
}

TEST_F(CarAIControllerTest, WithoutAContainerItWritesNothing) {
    GameObject& o = SpawnCar(f.world, StockCar(CarKind::Light), track.PointAt(0), track.HeadingAt(0));
    o.AddComponent<CarAIController>();
    CarController& car = *o.GetComponent<CarController>();
    car.throttleInput = 0.25f;
    f.Step(5);
    EXPECT_EQ(car.throttleInput, 0.25f);
}

} // namespace
