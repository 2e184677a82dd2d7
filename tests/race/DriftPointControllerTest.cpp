#include <gtest/gtest.h>

#include "race/DriftPointController.h"
#include "race/RaceTrack.h"

using Tolvex::DriftPointController;
using Tolvex::Statistics;

namespace {

// Frames of a quarter second keep the point sums exact (125 points a frame).
constexpr float kStep = 0.25f;
constexpr float kMph40 = 40 / 2.237f;

class DriftPointControllerTest : public RaceTrack {
protected:
    void SetUp() override {
        MakeRoute(Rectangle(100, 100, 25));
        MakeRace(RaceType::Drift);
        MakeHud();
        Statistics& car = AddRacer("Drifter", 0, true);
        stats = &car;
        drift = &car.gameObject().AddComponent<DriftPointController>();
        world.Frame(kStep);
        race->raceStarted = true;
        race->_raceState = RaceState::Racing;
    }
    // Moves the car straight on at `speed` for `seconds`, sliding or not.
    void Run(float seconds, bool sliding, float speed = kMph40, bool wrongWay = false) {
        for (int f = 0; f < static_cast<int>(seconds / kStep + 0.5f); ++f) {
            drift->drifting = sliding;
            // The car runs straight on, far past the route's corners, where the progress
            // estimate may swing round the loop: it heads the wrong way only when asked to.
            stats->_wrongwayTimer = wrongWay ? 5.0f : 0.0f;
            stats->transform().Translate(engine::Vector3(0, 0, speed * kStep), engine::Space::World);
            world.Frame(kStep);
        }
    }
    Statistics* stats = nullptr;
    DriftPointController* drift = nullptr;
};

// A 2 s slide at 40 mph, then 3 s of straight driving: 1,000 points banked and announced.
TEST_F(DriftPointControllerTest, SlideIsBankedAfterDrivingStraight) {
    Run(2, true);
    EXPECT_FLOAT_EQ(drift->currentDriftPoints, 1000);
    Run(3, false);
    EXPECT_EQ(drift->totalDriftPoints, 0) << "not yet 3 s without drifting";
    Run(kStep, false);
    EXPECT_EQ(drift->totalDriftPoints, 1000);
    EXPECT_EQ(hud->lastDriftInfo, "+ 1,000");
    EXPECT_EQ(hud->lastDriftInfoColor, engine::Color(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(drift->longestDrift, 2);
    Run(5, false);
    EXPECT_EQ(drift->totalDriftPoints, 1000) << "banked once";
}

// The multiplier rises after each 5 s of one slide: 6 s is banked twice over.
TEST_F(DriftPointControllerTest, MultiplierGrowsWithTheSlide) {
    struct Case {
        float seconds;
        int multiplier;
    } cases[] = {{5, 1}, {6, 2}, {10.25f, 3}, {60, 10}};
    for (auto [seconds, multiplier] : cases) {
        SCOPED_TRACE(seconds);
        const float before = drift->totalDriftPoints;
        Run(seconds, true);
        EXPECT_EQ(drift->driftMultiplier, multiplier);
        Run(3.5f, false);
        EXPECT_FLOAT_EQ(drift->totalDriftPoints - before, seconds * 500 * static_cast<float>(multiplier));
        EXPECT_EQ(drift->driftMultiplier, 1);
    }
    EXPECT_FLOAT_EQ(drift->bestDrift, 60 * 500 * 10);
}

// A hard impact loses the slide; another within the next second is not even looked at.
TEST_F(DriftPointControllerTest, HardImpactFailsTheSlide) {
    Run(1, true);
    drift->Impact(6);
    EXPECT_EQ(hud->lastDriftInfo, "Drift Failed!");
    EXPECT_EQ(drift->currentDriftPoints, 0);
    Run(0.5f, true);
    drift->Impact(20);
    EXPECT_FLOAT_EQ(drift->currentDriftPoints, 250) << "ignored: within 1 s of the last impact";
    Run(1, true);
    drift->Impact(4.9f);
    EXPECT_FLOAT_EQ(drift->currentDriftPoints, 750) << "too soft";
}

TEST_F(DriftPointControllerTest, OpenSlideIsBankedOnceAtTheFinish) {
    Run(1, true);
    stats->finishedRace = true;
    Run(kStep, true);
    EXPECT_FLOAT_EQ(drift->totalDriftPoints, 625);
    Run(1, true);
    EXPECT_FLOAT_EQ(drift->totalDriftPoints, 625);
}

// No points while driving the wrong way, too slowly, or outside the racing state.
TEST_F(DriftPointControllerTest, NoPointsWhenTheSlideDoesNotCount) {
    Run(2, true, kMph40, true);
    Run(2, true, 9.9f / 2.237f);
    race->_raceState = RaceState::Paused;
    Run(2, true);
    EXPECT_EQ(drift->currentDriftPoints, 0);
}

} // namespace
