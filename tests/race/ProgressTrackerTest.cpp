#include <gtest/gtest.h>

#include "race/RaceTrack.h"

using Tolvex::ProgressTracker;
using Tolvex::Statistics;

namespace {

class ProgressTrackerTest : public RaceTrack {
protected:
    void SetUp() override {
        MakeRoute(Rectangle(100, 100, 25));
        MakeRace();
        race->totalLaps = 2;
        race->raceStarted = true;
    }
};

// A car driven at a steady 20 units per second: the progress estimate keeps within a few units
// behind the car, the completion is that estimate over the race length, with two decimals, and
// the look-ahead target runs ahead of the car on the route.
TEST_F(ProgressTrackerTest, FollowsACarAlongTheRoute) {
    Statistics& car = AddRacer("Car");
    ProgressTracker& t = *car.GetComponent<ProgressTracker>();
    Drive({{&car, 20}}, 6);
    EXPECT_NEAR(t.progressDistance, 120, 6);
    EXPECT_LE(t.progressDistance, 121);
    const float expected = std::round(t.progressDistance / (2 * route->GetComponent<Tolvex::WaypointCircuit>()->Length()) * 100 * 100) / 100;
    EXPECT_NEAR(t.raceCompletion, expected, 0.011f);
    EXPECT_FLOAT_EQ(t.raceCompletion * 100, std::round(t.raceCompletion * 100));
    EXPECT_NEAR(t.speed, 20, 1);
    ASSERT_TRUE(car.target);
    EXPECT_GT(engine::Vec::Distance(car.target->transform().position(), car.transform().position()), 15);
    EXPECT_GT(t.progressPoint().direction.x, 0.9f); // second side of the rectangle runs along +x
}

// The estimate never runs far ahead: a car that stops is caught up with, and an estimate pulled
// more than 5 units past the car is walked back toward it.
TEST_F(ProgressTrackerTest, EstimateIsPulledBackWhenAhead) {
    Statistics& car = AddRacer("Car", 50);
    ProgressTracker& t = *car.GetComponent<ProgressTracker>();
    Frames(120);
    EXPECT_NEAR(t.progressDistance, 50, 5.5f);
    t.progressDistance = 80;
    Frames(120);
    EXPECT_NEAR(t.progressDistance, 50, 5.5f);
}

// Finished racers report 100; a knocked-out racer keeps what it had.
TEST_F(ProgressTrackerTest, FinishedAndKnockedOutCompletion) {
    Statistics& a = AddRacer("A");
    Statistics& b = AddRacer("B");
    Drive({{&a, 20}, {&b, 20}}, 2);
    const float held = b.GetComponent<ProgressTracker>()->raceCompletion;
    a.finishedRace = true;
    b.knockedOut = true;
    Drive({{&a, 20}, {&b, 20}}, 2);
    EXPECT_EQ(a.GetComponent<ProgressTracker>()->raceCompletion, 100);
    EXPECT_EQ(b.GetComponent<ProgressTracker>()->raceCompletion, held);
}

// The target point is its own object: named after the racer at the first frame, gone with it.
TEST_F(ProgressTrackerTest, TargetPointLivesWithTheRacer) {
    Statistics& car = AddRacer("Blue");
    engine::Ref<engine::GameObject> target = car.target;
    ASSERT_TRUE(target);
    EXPECT_EQ(target->name, "pt");
    Frames(1);
    EXPECT_EQ(target->name, "Blue Progress Tracker");
    world.Destroy(&car.gameObject());
    Frames(1);
    Frames(1);
    EXPECT_FALSE(target);
}

} // namespace
