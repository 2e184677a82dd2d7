#include <gtest/gtest.h>

#include "career/DataManager.h"
#include "career/RaceManager.h"
#include "platform/prefs/PlayerPrefs.h"
#include "race/Checkpoint.h"
#include "race/RaceTrack.h"

using engine::PlayerPrefs;
using engine::Vector3;
using Tolvex::Statistics;

namespace {

class StatisticsTest : public RaceTrack {
protected:
    // A 400-unit lap with 16 nodes; racers start 30 units behind the line, as on a grid.
    void SetUp() override {
        MakeRoute(Rectangle(100, 100, 25));
        MakeRace();
        MakeHud();
        MakeFinishLine();
        // Level 0 needs a podium.
        engine::GameObject& table = world.CreateGameObject("Levels");
        table.AddComponent<Managers::RaceManager>().rewards.push_back({.minimumPositionToComplete = 3});
    }
    Statistics& OnGrid(const std::string& name, bool player = false) {
        Statistics& s = AddRacer(name, -30, player);
        StartDistance(&s, -30);
        return s;
    }
    void Go() {
        Frames(1);
        race->raceStarted = true;
        race->_raceState = RaceState::Racing;
    }
    std::vector<std::string> infos;
    // Collects every race message the moment it appears.
    void DriveWatching(Statistics& s, float speed, float seconds) {
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            Drive({{&s, speed}}, kFrame);
            const std::string& t = hud->racingUI.raceInfo->text;
            if (!t.empty() && (infos.empty() || infos.back() != t)) infos.push_back(t);
        }
    }
};

// Three laps at 40 units per second (10 s a lap): laps count only at the line after the whole
// route has been passed, "Final Lap!" comes as lap 3 begins, and the race is over as lap 4
// would begin. The player's first lap stores both best-time keys of the scene.
TEST_F(StatisticsTest, LapsFinalLapAndFinish) {
    race->totalLaps = 3;
    Statistics& me = OnGrid("Me", true);
    Go();
    DriveWatching(me, 40, 1); // across the line from the grid: nothing counts
    EXPECT_EQ(me.lap, 1);
    me.EnterVolume(*finishLine); // a second touch without passing the route counts nothing
    EXPECT_EQ(me.lap, 1);

    DriveWatching(me, 40, 10);
    EXPECT_EQ(me.lap, 2);
    EXPECT_EQ(me.prevLapTime.substr(0, 4), "00:1");
    EXPECT_EQ(PlayerPrefs::GetString("BestTimeTestTrack"), me.prevLapTime);
    EXPECT_NEAR(PlayerPrefs::GetFloat("BestTimeFloatTestTrack"), me._bestLapCounter, 1e-4f);
    me.EnterVolume(*finishLine);
    EXPECT_EQ(me.lap, 2);

    DriveWatching(me, 40, 10);
    EXPECT_EQ(me.lap, 3);
    EXPECT_FALSE(me.finishedRace);
    DriveWatching(me, 40, 10);
    EXPECT_TRUE(me.finishedRace);
    EXPECT_EQ(me.lap, 4);
    EXPECT_TRUE(race->raceCompleted);
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "Final Lap!"), 1);
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "New best time!"), 1) << "first lap only (the others were not faster)";
    const auto finalLap = std::find(infos.begin(), infos.end(), "Final Lap!");
    EXPECT_GT(finalLap - infos.begin(), std::find(infos.begin(), infos.end(), "New best time!") - infos.begin());
}

// The stored best lap only ever improves, and only the player's car writes it.
TEST_F(StatisticsTest, BestLapKeysImproveOnly) {
    race->totalLaps = 10;
    Statistics& me = OnGrid("Me", true);
    Statistics& ai = OnGrid("Ai");
    Go();
    Drive({{&me, 40}, {&ai, 50}}, 11);
    const float first = PlayerPrefs::GetFloat("BestTimeFloatTestTrack");
    EXPECT_NEAR(first, 10.75f, 0.05f); // the run-up from the grid is part of lap 1
    Drive({{&me, 20}, {&ai, 50}}, 20);
    EXPECT_EQ(PlayerPrefs::GetFloat("BestTimeFloatTestTrack"), first) << "a slower lap keeps the stored one";
    EXPECT_EQ(me.lap, 3);
    EXPECT_EQ(me.bestLapTime, PlayerPrefs::GetString("BestTimeTestTrack"));
    Drive({{&me, 80}, {&ai, 50}}, 5);
    EXPECT_NEAR(PlayerPrefs::GetFloat("BestTimeFloatTestTrack"), 5.375f, 0.05f);
    EXPECT_NEAR(me._bestLapCounter, 5.375f, 0.05f);
    EXPECT_GE(ai.lap, 5);
    EXPECT_NEAR(ai._bestLapCounter, 8, 0.1f);
}

// Wrong way: the yaw gap between the car and its look-ahead point must lie within 120..230
// degrees, at 5 units per second or more, for a whole second.
TEST_F(StatisticsTest, WrongWayBounds) {
    struct Case {
        float yawGap;
        float speed;
        bool wrong;
    } cases[] = {{180, 10, true}, {120, 10, true}, {230, 10, true}, {119, 10, false}, {231, 10, false}, {180, 4.9f, false}};
    race->raceStarted = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yawGap << " at " << c.speed);
        engine::GameObject& car = world.CreateGameObject("Car");
        auto& s = car.AddComponent<Statistics>();
        engine::GameObject& target = world.CreateGameObject("Target");
        s.target = &target;
        target.transform().SetEulerAngles({0, 10, 0});
        car.transform().SetEulerAngles({0, 10 + c.yawGap, 0});
        for (int f = 0; f < 70; ++f) {
            car.transform().Translate(Vector3(c.speed * kFrame, 0, 0), engine::Space::World);
            world.Frame(kFrame);
        }
        EXPECT_EQ(s.goingWrongway, c.wrong);
        world.Destroy(&car);
        world.Destroy(&target);
        Frames(1);
    }
}

// A car on its side for a second is put back at its respawn node, raised 0.1, passing through
// the others for 1 s; a car that has not moved 1 unit is put back at once, colliding again at
// the next frame.
TEST_F(StatisticsTest, FlippedAndStuckRespawns) {
    Statistics& flipped = OnGrid("Flipped");
    engine::GameObject& body = world.CreateGameObject("Body", &flipped.transform());
    Go();
    Drive({{&flipped, 20}}, 3);
    engine::GameObject* node = flipped.RespawnNode();
    ASSERT_NE(node, nullptr);
    flipped.transform().SetEulerAngles({0, 0, 90});
    Frames(59);
    EXPECT_EQ(body.layer, 0);
    Frames(2);
    EXPECT_EQ(body.layer, 1) << "IgnoreCollision";
    const Vector3 expected = node->transform().position() + Vector3(0, 0.1f, 0);
    EXPECT_NEAR(engine::Vec::Distance(flipped.transform().position(), expected), 0, 1e-3f);
    Frames(55);
    EXPECT_EQ(body.layer, 1);
    Frames(10);
    EXPECT_EQ(body.layer, 0);

    // Stuck: stands still from the start; the first check comes after 1 s.
    Statistics& stuck = AddRacer("Stuck", 200);
    engine::GameObject& stuckBody = world.CreateGameObject("Body", &stuck.transform());
    Frames(62);
    EXPECT_NEAR(engine::Vec::Distance(stuck.transform().position(), stuck.RespawnNode()->transform().position()), 0.1f, 1e-3f);
    Frames(1);
    EXPECT_EQ(stuckBody.layer, 0);
}

// Where a respawn lands: the last respawn point entered on levels 0..4, the node before the
// last passed one on later levels, and that node too when no respawn point was entered yet.
TEST_F(StatisticsTest, RespawnNodeByLevel) {
    Statistics& car = OnGrid("Car");
    Go();
    Drive({{&car, 20}}, 4);
    engine::GameObject* lastNode = car.lastPassedNode.get();
    ASSERT_NE(lastNode, nullptr);
    EXPECT_NE(lastNode, car.path.front().get());
    engine::GameObject& point = world.CreateGameObject("RespawnPoint");
    point.tag = "PositionPoint";

    struct Case {
        int level;
        bool enteredPoint;
        engine::GameObject* expected;
    } cases[] = {{0, false, lastNode}, {4, true, &point}, {5, true, lastNode}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Manager::DataManager::CurrentLevel(c.level);
        car._lastCheckPoint.reset();
        if (c.enteredPoint) car.EnterVolume(point);
        EXPECT_EQ(car.RespawnNode(), c.expected);
    }
}

// A checkpoint race: the budget starts at 10 s, each time gate adds its time once per lap,
// the line does not reset the budget, and running out knocks the racer out.
TEST_F(StatisticsTest, CheckpointBudgetAndTimeOut) {
    race->_raceType = RaceType::Checkpoints;
    race->totalLaps = 5;
    engine::GameObject& gates = world.CreateGameObject("Checkpoints");
    race->checkpointContainer = &gates;
    engine::GameObject& gate = world.CreateGameObject("Gate", &gates.transform());
    gate.AddComponent<Tolvex::Checkpoint>().checkpointType = Tolvex::CheckpointType::TimeCheckpoint;
    engine::GameObject& trap = world.CreateGameObject("Trap", &gates.transform());
    trap.AddComponent<Tolvex::Checkpoint>().checkpointType = Tolvex::CheckpointType::Speedtrap;
    race->ApplyModeSettings();

    Statistics& me = OnGrid("Me", true);
    Go();
    EXPECT_FLOAT_EQ(me._lapTimeCounter, 10);
    ASSERT_EQ(me.checkpoints.size(), 1u) << "speed traps do not count in a checkpoint race";
    Drive({{&me, 40}}, 2);
    me.EnterVolume(gate);
    me.EnterVolume(gate);
    me.EnterVolume(trap);
    EXPECT_EQ(me.checkpoint, 1);
    EXPECT_NEAR(me._lapTimeCounter, 18, 0.05f);
    Drive({{&me, 40}}, 9);
    EXPECT_EQ(me.lap, 2);
    EXPECT_NEAR(me._lapTimeCounter, 9, 0.05f) << "the line does not reset the budget";
    me.EnterVolume(gate);
    EXPECT_EQ(me.checkpoint, 2);
    Drive({{&me, 40}}, 18.5f);
    EXPECT_FALSE(me.knockedOut);
    Drive({{&me, 40}}, 1);
    EXPECT_TRUE(me.knockedOut);
    EXPECT_EQ(race->_raceState, RaceState::KnockedOut);
    EXPECT_EQ(hud->failTitle->text, "TIMED OUT");
    EXPECT_EQ(hud->failReason->text, "You ran out of time.");
    const std::string frozen = me.currentLapTime;
    Drive({{&me, 40}}, 1);
    EXPECT_EQ(me.currentLapTime, frozen);
}

// An undrawn world does not print the clocks every frame, yet the last lap's text and the
// race time a report reads are the ones a drawn world shows.
TEST_F(StatisticsTest, ClockTextsUndrawnMatchDrawn) {
    race->totalLaps = 3;
    Statistics& me = OnGrid("Me", true);
    Go();
    Drive({{&me, 40}}, 11.3f);
    ASSERT_EQ(me.lap, 2);
    const std::string drawnLast = me.prevLapTime, drawnTotal = me.totalRaceTime;
    EXPECT_EQ(me.TotalRaceTimeText(), drawnTotal);

    world.SetDrawn(false);
    Drive({{&me, 40}}, 10);
    ASSERT_EQ(me.lap, 3);
    EXPECT_EQ(me.TotalRaceTimeText(), Tolvex::RaceManager::FormatTime(me._totalTimeCounter));
    EXPECT_NE(me.TotalRaceTimeText(), drawnTotal);
    EXPECT_NE(me.prevLapTime, drawnLast) << "the lap just ended, printed when it ended";
    EXPECT_EQ(me.prevLapTime, Tolvex::RaceManager::FormatTime(me._prevLapCounter));
    world.SetDrawn(true);
    Frames(1);
    EXPECT_EQ(me.totalRaceTime, Tolvex::RaceManager::FormatTime(me._totalTimeCounter));
}

// Speed traps add the car's speed in a speed-trap race, and nothing in other modes.
TEST_F(StatisticsTest, SpeedTrapsRecordSpeed) {
    engine::GameObject& gates = world.CreateGameObject("Checkpoints");
    race->checkpointContainer = &gates;
    engine::GameObject& trap = world.CreateGameObject("Trap", &gates.transform());
    trap.AddComponent<Tolvex::Checkpoint>();
    race->_raceType = RaceType::SpeedTrap;
    Statistics& me = OnGrid("Me", true);
    Go();
    Drive({{&me, 25}}, 3); // on a straight, where route distance is ground distance
    me.EnterVolume(trap);
    EXPECT_FLOAT_EQ(me.speedRecord, 90); // 25 m/s
    me.EnterVolume(trap);
    EXPECT_FLOAT_EQ(me.speedRecord, 90) << "once per lap";
    EXPECT_EQ(hud->racingUI.raceInfo->text, "+ 90KMH");
}

TEST_F(StatisticsTest, SwitchesOffWithoutARaceManager) {
    world.Destroy(&race->gameObject());
    Frames(1);
    engine::GameObject& car = world.CreateGameObject("Car");
    auto& s = car.AddComponent<Statistics>();
    Frames(2);
    EXPECT_FALSE(s.enabled());
}

} // namespace
