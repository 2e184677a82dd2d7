#include <gtest/gtest.h>

#include "career/DataManager.h"
#include "career/RaceManager.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "race/RaceTrack.h"
#include "vehicles/OpponentControl.h"

using Manager::DataManager;
using Tolvex::RaceManager;
using Tolvex::Statistics;

namespace {

class RaceEnd : public RaceTrack {
protected:
    void Levels(std::initializer_list<int> required) {
        engine::GameObject& o = world.CreateGameObject("Levels");
        auto& table = o.AddComponent<Managers::RaceManager>();
        for (int r : required) table.rewards.push_back({.minimumPositionToComplete = r});
    }
    // Spawns the field and runs the countdown (no delay: the cars go after 4 s).
    std::vector<Statistics*> Field(int racers, RaceType type) {
        Build(racers, racers - 1, type);
        race->totalRacers = racers;
        race->_playerSpawnPosition = Tolvex::PlayerSpawnPosition::Selected;
        race->playerStartRank = 1;
        MakeHud();
        MakeFinishLine();
        Frames(1);
        std::vector<Statistics*> field = RaceManager::Racers();
        for (std::size_t i = 0; i < field.size(); ++i) {
            world.CreateGameObject("Body", &field[i]->transform());
            StartDistance(field[i], -30.0f - 5.0f * static_cast<float>(i));
        }
        while (!race->raceStarted) world.Frame(kFrame);
        return field;
    }
};

// The player's finish against the level's required position: a pass opens the next level
// (only when the level was the highest open one) and completes the race a frame later; a fail
// says why, keeps the state and shows the fail panel; a level with no entry is logged and the
// race still ends complete.
TEST_F(RaceEnd, FinishIsJudgedAgainstTheLevel) {
    struct Case {
        const char* label;
        int level, unlocked, rank;
        bool passed;
        int unlockedAfter;
    } cases[] = {{"third of required 3", 0, 0, 3, true, 1},
                 {"fourth of required 3", 0, 0, 4, false, 0},
                 {"older level replayed", 0, 5, 1, true, 5},
                 {"level without an entry", 7, 7, 1, true, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        world.ReplaceScene("TestTrack", {});
        log.Clear();
        MakeRoute(Rectangle(100, 100, 25));
        MakeRace();
        Levels({3, 2});
        MakeHud();
        Frames(1);
        log.Clear(); // no grid in this scene: only the judging is looked at
        race->raceStarted = true;
        race->SwitchRaceState(RaceState::Racing);
        DataManager::CurrentLevel(c.level);
        DataManager::UnlockedLevels(c.unlocked);
        race->EndRace(c.rank);
        EXPECT_TRUE(race->raceCompleted);
        Frames(2);
        EXPECT_EQ(DataManager::UnlockedLevels(), c.unlockedAfter);
        if (c.passed) {
            EXPECT_EQ(race->_raceState, RaceState::Complete);
            EXPECT_TRUE(hud->raceCompletePanel->activeSelf());
        } else {
            EXPECT_EQ(race->_raceState, RaceState::Racing);
            EXPECT_EQ(hud->failTitle->text, "WRONG POSITION");
            EXPECT_EQ(hud->failReason->text, "YOU GOT 4POSITION. BUT REQUIRED POSITION IS 3");
            EXPECT_TRUE(hud->failRacePanel->activeSelf());
            race->PauseRace();
            EXPECT_EQ(race->_raceState, RaceState::Racing) << "no pausing once the race is over";
        }
        EXPECT_EQ(log.Count(engine::LogLevel::Error), std::string(c.label) == "level without an entry" ? 1 : 0);
    }
}

TEST_F(RaceEnd, PauseTogglesStateTimeScaleAndPanels) {
    MakeRoute(Rectangle(100, 100, 25));
    MakeRace();
    MakeHud();
    Frames(1);
    race->_raceState = RaceState::StartingGrid;
    race->PauseRace();
    EXPECT_EQ(race->_raceState, RaceState::StartingGrid);
    struct Step {
        RaceState from, to;
        float timeScale;
    } steps[] = {{RaceState::Racing, RaceState::Paused, 0},
                 {RaceState::Paused, RaceState::Racing, 1},
                 {RaceState::KnockedOut, RaceState::Paused, 0}};
    for (const Step& s : steps) {
        race->_raceState = s.from;
        hud->PauseResume();
        EXPECT_EQ(race->_raceState, s.to);
        EXPECT_EQ(engine::Time::timeScale(), s.timeScale);
        EXPECT_EQ(hud->pausePanel->activeSelf(), s.to == RaceState::Paused);
    }
    engine::Time::SetTimeScale(1);
}

// Two racers in an elimination race: when the timer runs out, the last-placed racer is out.
// An AI out leaves the player alone, who finishes at once; the player out fails the race.
TEST_F(RaceEnd, EliminationOfTheLastPlace) {
    for (bool playerLast : {false, true}) {
        SCOPED_TRACE(playerLast ? "player last" : "AI last");
        world.ReplaceScene("TestTrack", {});
        Levels({3});
        race = nullptr;
        std::vector<Statistics*> field = Field(2, RaceType::Elimination);
        race->eliminationCounter = race->eliminationTime = 5;
        Statistics* me = race->_playerStatistic.get();
        Statistics* ai = field[0] == me ? field[1] : field[0];
        Drive({{me, playerLast ? 20.0f : 30.0f}, {ai, playerLast ? 30.0f : 20.0f}}, 4.9f);
        EXPECT_FALSE(me->knockedOut || ai->knockedOut);
        Drive({{me, 20}, {ai, 20}}, 0.2f);
        Statistics* out = playerLast ? me : ai;
        EXPECT_TRUE(out->knockedOut);
        EXPECT_EQ(out->transform().GetChild(0)->gameObject().layer, 1) << "collides with nothing";
        EXPECT_EQ(hud->racingUI.raceInfo->text, out->racerDetails.racerName + " eliminated.");
        if (playerLast) {
            EXPECT_EQ(race->_raceState, RaceState::KnockedOut);
            EXPECT_EQ(hud->failTitle->text, "ELIMINATED");
            EXPECT_EQ(hud->failReason->text, "You were eliminated from the race.");
            EXPECT_TRUE(hud->failRacePanel->activeSelf());
        } else {
            EXPECT_TRUE(me->finishedRace);
            Frames(2);
            EXPECT_EQ(race->_raceState, RaceState::Complete);
        }
    }
}

// A lap knockout of 3: laps = racers - 1. When the second-to-last completes a lap while the
// player is last, the player is out.
TEST_F(RaceEnd, LapKnockoutTakesOutTheLastPlace) {
    Levels({3});
    std::vector<Statistics*> field = Field(3, RaceType::LapKnockout);
    EXPECT_EQ(race->totalLaps, 2);
    Statistics* me = race->_playerStatistic.get();
    std::vector<Statistics*> ai;
    for (auto* s : field)
        if (s != me) ai.push_back(s);
    Drive({{me, 20}, {ai[0], 40}, {ai[1], 30}}, 12);
    EXPECT_FALSE(me->knockedOut) << "the leader's lap knocks nobody out";
    EXPECT_EQ(ai[0]->lap, 2);
    Drive({{me, 20}, {ai[0], 40}, {ai[1], 30}}, 3);
    EXPECT_EQ(ai[1]->lap, 2);
    EXPECT_TRUE(me->knockedOut);
    EXPECT_EQ(race->_raceState, RaceState::KnockedOut);
    EXPECT_EQ(hud->failTitle->text, "KNOCKED OUT");
    EXPECT_EQ(hud->failReason->text, "You were knocked out of the race.");
    EXPECT_EQ(ranks->currentRacers, 2);
}

// Regression: the respawn's jump was read as speed, so the route target flew far ahead and a
// respawned driver steered at it through the infield; its stuck time carried over as well.
TEST_F(RaceEnd, RespawnIsNoSpeedAndNoStuckTime) {
    MakeRoute(Rectangle(100, 100, 25));
    MakeRace();
    Statistics& car = AddRacer("Ai", 80);
    auto& driver = car.gameObject().AddComponent<Tolvex::OpponentControl>();
    Frames(1);
    race->raceStarted = true;
    auto* tracker = car.GetComponent<Tolvex::ProgressTracker>();
    driver.stuckTimer = 8;
    race->RespawnRacer(&car.gameObject(), &route->transform().GetChild(0)->gameObject(), 0);
    EXPECT_EQ(driver.stuckTimer, 0);
    Frames(1);
    EXPECT_LT(tracker->speed, 1.0f);
}

TEST_F(RaceEnd, RespawnRequestsBeforeTheStartAreIgnored) {
    Build(2, 1);
    race->countdownDelay = 60;
    Frames(1);
    Statistics* me = race->_playerStatistic.get();
    const engine::Vector3 before = me->transform().position();
    race->RespawnRacer(&me->gameObject(), &route->transform().GetChild(3)->gameObject(), 0);
    Frames(120);
    EXPECT_EQ(me->transform().position(), before);
}

} // namespace

namespace {

// The ghost is a copy at the origin named "Ghost", untagged, passing through everything, out
// of the race and see-through; the car it was made from keeps its own paint.
TEST_F(RaceEnd, GhostCopyLooksAndActsLikeAGhost) {
    MakeRoute(Rectangle(100, 100, 25));
    MakeRace();
    Tolvex::Statistics& car = AddRacer("Me", 50, true);
    engine::GameObject& body = world.CreateGameObject("Body", &car.transform());
    auto paint = std::make_shared<engine::Material>();
    paint->color = engine::Color(1, 0, 0, 1);
    body.AddComponent<engine::MeshRenderer>().sharedMaterials = {paint, paint};
    Frames(1);

    race->CreateGhostVehicle(car.gameObject());
    engine::GameObject* ghost = race->activeGhostCar.get();
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->name, "Ghost");
    EXPECT_EQ(ghost->tag, "Untagged");
    EXPECT_EQ(ghost->transform().position(), engine::Vector3(0, 0, 0));
    EXPECT_TRUE(ghost->GetComponent<Tolvex::Statistics>()->finishedRace);
    auto* renderer = ghost->GetComponentInChildren<engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->gameObject().layer, 1);
    for (auto& m : renderer->sharedMaterials) {
        EXPECT_TRUE(m->transparent);
        EXPECT_FLOAT_EQ(m->color.w, 0.3f);
        EXPECT_FLOAT_EQ(m->color.x, 1);
    }
    EXPECT_FALSE(paint->transparent);
    EXPECT_EQ(paint->color.w, 1);

    // A second ghost replaces the first; with the ghost material set, it is used throughout.
    race->useGhostMaterial = true;
    race->ghostMaterial = std::make_shared<engine::Material>();
    race->CreateGhostVehicle(car.gameObject());
    engine::Ref<engine::GameObject> first = ghost;
    Frames(1);
    EXPECT_FALSE(first);
    EXPECT_EQ(engine::FindObjectsOfType<engine::MeshRenderer>().size(), 2u);
    for (auto& m : race->activeGhostCar->GetComponentInChildren<engine::MeshRenderer>()->sharedMaterials)
        EXPECT_EQ(m, race->ghostMaterial);
}

} // namespace
