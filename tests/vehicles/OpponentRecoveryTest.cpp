// Timed manoeuvres of the driver: overtakes, reversing out of an obstacle, respawning.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/carpackage/CarController.h"
#include "vehicles/OpponentWorld.h"

using engine::Vector3;
using Tolvex::AiState;
using Tolvex::OpponentControl;

namespace {

// A racer with no collider (the sweep cannot see it): only the overtake's own rules apply.
engine::GameObject& Unseen(OpponentWorld& w, Vector3 at) {
    engine::GameObject& o = w.world().CreateGameObject("Other");
    o.transform().SetPosition(at);
    o.AddComponent<Tolvex::Statistics>().SetEnabled(false);
    return o;
}

} // namespace

// The first step of an overtake runs at once: it picks the side (left of a car ahead or to the
// right, right of one to the left) and ends the manoeuvre when the other car has fallen more
// than 5 m behind or is more than 20 m away.
TEST(OpponentRecovery, OvertakeStartAndEndRules) {
    struct Case {
        Vector3 other;
        bool running;
        float offset;
    };
    const Case cases[] = {
        {{0, 0, 10}, true, -1.5f},  {{2, 0, 10}, true, -1.5f}, {{-2, 0, 10}, true, 1.5f},
        {{0, 0, -4}, true, -1.5f},  {{-3, 0, -4}, true, 1.5f}, // behind, but 5 m or less away
        {{-5, 0, 0}, true, 1.5f},                             // exactly beside is not behind
        {{0, 0, -6}, false, -1.5f}, {{0, 0, 21}, false, -1.5f}, {{15, 0, -15}, false, -1.5f},
    };
    for (const Case& c : cases) {
        OpponentWorld w;
        w.race->raceStarted = false;
        OpponentControl& ai = w.Driver();
        w.Frames(1);
        ai.overtakeTarget = &Unseen(w, c.other);
        ai.AttemptOvertake();
        w.Frames(1);
        SCOPED_TRACE(testing::Message() << "other at " << c.other.x << "," << c.other.z);
        EXPECT_EQ(ai.aiState == AiState::Overtaking, c.running);
        EXPECT_EQ(ai.overtakeNow, c.running);
        EXPECT_EQ(ai.avoidOffset, c.offset);
        EXPECT_NEAR(ai.overtakeCounter, c.running ? 2 * OpponentWorld::kFrame : 0, 1e-6f);
    }
}

// Against a car that stays ahead within 20 m the manoeuvre lasts exactly until its counter
// exceeds maxOvertakeTime; a target removed from the scene is no longer tested, so the
// manoeuvre still ends by time-out.
TEST(OpponentRecovery, OvertakeTimeOut) {
    for (bool removed : {false, true}) {
        OpponentWorld w;
        w.race->raceStarted = false;
        OpponentControl& ai = w.Driver();
        w.Frames(1);
        engine::GameObject& other = Unseen(w, Vector3(1, 0, 12));
        ai.overtakeTarget = &other;
        ai.AttemptOvertake(); // first step: 0.125 s
        if (removed) {
            w.Frames(4);
            w.world().Destroy(&other);
            w.Frames(35);
        } else {
            w.Frames(39);
        }
        SCOPED_TRACE(removed ? "target removed" : "target ahead");
        EXPECT_EQ(ai.aiState, AiState::Overtaking);
        EXPECT_FLOAT_EQ(ai.overtakeCounter, 5.0f);
        w.Frames(1);
        EXPECT_EQ(ai.aiState, AiState::FollowingPath);
        EXPECT_FALSE(ai.overtakeNow);
        EXPECT_EQ(ai.overtakeCounter, 0);
    }
}

// A racer seen ahead by the sweep is overtaken again and again: a new manoeuvre starts at the
// next sweep after the last one timed out. The manoeuvres share their running flag, so the
// ended one, not yet past its next step, carries on beside the new one: both count the frame.
TEST(OpponentRecovery, SweepRestartsOvertake) {
    OpponentWorld w;
    OpponentControl& ai = w.Driver();
    w.Racer(Vector3(0, 0, 10));
    w.Frames(1);
    ASSERT_EQ(ai.aiState, AiState::Overtaking);
    w.Frames(40);
    EXPECT_EQ(ai.aiState, AiState::FollowingPath);
    w.Frames(1);
    EXPECT_EQ(ai.aiState, AiState::Overtaking);
    EXPECT_FLOAT_EQ(ai.overtakeCounter, 2 * OpponentWorld::kFrame);
    w.Frames(19);
    EXPECT_EQ(ai.aiState, AiState::Overtaking);
    w.Frames(1);
    EXPECT_EQ(ai.aiState, AiState::FollowingPath) << "timed out after half the time";
}

// A slow car with nothing in front never reverses and is put back on the route after
// respawnTime seconds; with something in front it reverses after 3 s, for about 3 s, again
// each time it is still slow afterwards, and is respawned at 10 s all the same, out of reverse.
TEST(OpponentRecovery, ReverseAndRespawnTiming) {
    for (bool blocked : {false, true}) {
        OpponentWorld w;
        OpponentControl& ai = w.Driver();
        if (blocked) w.Wall(Vector3(0, 1, 5), Vector3(10, 2, 1));
        std::vector<int> reverseStarts;
        int respawnedAt = -1;
        bool was = false;
        for (int frame = 1; frame <= 84; ++frame) {
            w.Frames(1);
            if (ai.reverse && !was) reverseStarts.push_back(frame);
            was = ai.reverse;
            if (respawnedAt < 0 && ai.transform().position() != Vector3(0, 0, 0)) respawnedAt = frame;
        }
        SCOPED_TRACE(blocked ? "wall ahead" : "open road");
        // Frames of 0.125 s: 3 s is frame 24, 10 s frame 80.
        const std::vector<int> expected = blocked ? std::vector<int>{24, 49, 74} : std::vector<int>{};
        EXPECT_EQ(reverseStarts, expected);
        EXPECT_EQ(respawnedAt, 80);
        EXPECT_EQ(ai.transform().position(), w.node->transform().position() + Vector3(0, 0.1f, 0));
        EXPECT_FALSE(ai.reverse) << "a respawn ends the reverse that was running";
        EXPECT_EQ(ai.reverseTimer, 0);
        EXPECT_NEAR(ai.stuckTimer, 4 * OpponentWorld::kFrame, 1e-6f) << "restarted at the respawn";
    }
}

// The reverse lasts until its timer has reached 3 s, then clears itself and its timer.
TEST(OpponentRecovery, ReverseLength) {
    OpponentWorld w;
    w.race->raceStarted = false;
    OpponentControl& ai = w.Driver();
    w.Frames(1);
    ai.Reverse();
    w.Frames(23);
    EXPECT_TRUE(ai.reverse);
    EXPECT_FLOAT_EQ(ai.reverseTimer, 3.0f);
    w.Frames(1);
    EXPECT_FALSE(ai.reverse);
    EXPECT_EQ(ai.reverseTimer, 0);
}

// Speed above 3 resets the stuck timer; finished and knocked-out racers, and races that have
// not started, are never stuck.
TEST(OpponentRecovery, WhoIsNeverStuck) {
    struct Case {
        const char* what;
        float speed;
        bool started, finished, knockedOut;
    };
    const Case cases[] = {
        {"moving", 3.5f, true, false, false},
        {"finished", 0, true, true, false},
        {"knocked out", 0, true, false, true},
        {"before the start", 0, false, false, false},
    };
    for (const Case& c : cases) {
        OpponentWorld w;
        w.race->raceStarted = c.started;
        OpponentControl& ai = w.Driver();
        ai.stats->finishedRace = c.finished;
        ai.stats->knockedOut = c.knockedOut;
        for (int i = 0; i < 100; ++i) {
            ai.currentSpeed = c.speed;
            w.Frames(1);
        }
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ai.stuckTimer, 0);
        EXPECT_EQ(ai.transform().position(), Vector3(0, 0, 0));
    }
}

// The whole recovery on a package car: it drives into a wall, stands, and backs away from it
// under the full brake the driver holds while reversing.
TEST(OpponentRecovery, PackageCarBacksOutOfAWall) {
    OpponentWorld w;
    OpponentControl& ai = w.DriverInCar();
    ai.maxWanderDistance = 0;
    w.Wall(Vector3(0, 1, 6), Vector3(20, 2, 1));
    w.aim->transform().SetPosition(Vector3(0, 0, 30));
    const float dt = 1.0f / 60;
    float closest = 0, speedInReverse = 0;
    bool reversed = false;
    for (int i = 0; i < static_cast<int>(7.0f / dt); ++i) {
        w.Frames(1, dt);
        closest = std::max(closest, ai.transform().position().z);
        if (ai.reverse) {
            reversed = true;
            speedInReverse = std::min(speedInReverse, ai.package_controller->speed);
        }
    }
    EXPECT_TRUE(reversed);
    EXPECT_LT(speedInReverse, -3) << "km/h";
    EXPECT_LT(ai.transform().position().z, closest - 1) << "backed away from the wall";
}
