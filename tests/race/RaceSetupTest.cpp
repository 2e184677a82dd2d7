/*
 * Runs the race manager's set-up through its first frame and checks the field, the countdown and
 * the names that come out of it. A test builds a scene with the fixture, changes the manager's
 * settings while no frame has run yet, and then steps frames and reads the results back. Set-up
 * happens on the first frame, so a setting changed later would miss it. Tests that go through
 * several scenes replace the world's scene and build everything again. The pure helpers at the end
 * need no scene.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/prefs/TempFolder.h"
#include "race/DriftPointController.h"
#include "race/RaceTrack.h"

using Tolvex::AISpawnType;
using Tolvex::PlayerSpawnPosition;
using Tolvex::RaceManager;
using Tolvex::Statistics;

namespace {

using RaceSetup = RaceTrack;

// The values from type to aiSpawn go in before the first frame; those from racers on are expected
// after it. Start ranks count from 1 and slots from 0, so rank 1 is slot 0. The label becomes part
// of the test's name, so it must be unique and made of letters, digits or underscores.
struct GridCase {
    const char* label;
    RaceType type;
    int requestedRacers, slots, aiTemplates, startRank, laps;
    PlayerSpawnPosition spawn;
    AISpawnType aiSpawn;
    int racers, playerSlot, totalLaps;
    bool duplicatesForced;
};

class GridLimits : public RaceSetup, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridLimits, RacersSlotsAndLaps) {
    const GridCase& c = GetParam();
    Build(c.slots, c.aiTemplates, c.type);
    race->totalRacers = c.requestedRacers;
    race->playerStartRank = c.startRank;
    race->totalLaps = c.laps;
    race->_playerSpawnPosition = c.spawn;
    race->_aiSpawnType = c.aiSpawn;
    // This frame performs the set-up, so every setting of the case has to be in place by now.
    Frames(1);
    EXPECT_EQ(static_cast<int>(RaceManager::Racers().size()), c.racers);
    EXPECT_EQ(race->totalRacers, c.racers);
    EXPECT_EQ(PlayerSlot(), c.playerSlot);
    EXPECT_EQ(race->totalLaps, c.totalLaps);
    EXPECT_EQ(race->allowDuplicateRacers, c.duplicatesForced);
    // Forcing duplicates also overrides the AI spawn type: the case that triggers it asks for
    // Order and ends up with Randomized.
    if (c.duplicatesForced) {
        EXPECT_EQ(race->_aiSpawnType, AISpawnType::Randomized);
    }
    EXPECT_EQ(ranks->totalRacers, c.racers);
}

using PSP = PlayerSpawnPosition;
using AST = AISpawnType;
// All cases use a selected player slot and ordered AI cars, so the expected slot does not hang on
// chance. In the knockout case the laps come from the 8 requested racers, 8 - 1 = 7, although the
// 6 slots cut the field to 6. A start rank of 9 in a field of 4 becomes rank 4, slot 3. Five
// racers need 4 AI cars, and with 3 templates duplicates are switched on.
INSTANTIATE_TEST_SUITE_P(
    Race, GridLimits,
    ::testing::Values(
        GridCase{"MoreRacersThanSlots", RaceType::Circuit, 8, 6, 7, 1, 3, PSP::Selected, AST::Order, 6, 0, 3, false},
        GridCase{"KnockoutLapsFromTheRequest", RaceType::LapKnockout, 8, 6, 7, 1, 3, PSP::Selected, AST::Order, 6, 0, 7, false},
        GridCase{"NoRacersMeansThePlayer", RaceType::Circuit, 0, 6, 3, 4, 3, PSP::Selected, AST::Order, 1, 0, 3, false},
        GridCase{"StartRankBeyondTheField", RaceType::Circuit, 4, 6, 3, 9, 3, PSP::Selected, AST::Order, 4, 3, 3, false},
        GridCase{"TooFewTemplatesForceDuplicates", RaceType::Circuit, 5, 6, 3, 1, 3, PSP::Selected, AST::Order, 5, 0, 3, true},
        GridCase{"NoLapsBecomeOne", RaceType::Circuit, 2, 6, 1, 1, 0, PSP::Selected, AST::Order, 2, 0, 1, false},
        GridCase{"LapsCapped", RaceType::Circuit, 2, 6, 1, 1, 5000, PSP::Selected, AST::Order, 2, 0, 1000, false},
        GridCase{"LoneEliminationGetsARival", RaceType::Elimination, 1, 6, 1, 1, 3, PSP::Selected, AST::Order, 2, 0, 3, false},
        GridCase{"DriftIsAlone", RaceType::Drift, 6, 6, 5, 1, 3, PSP::Selected, AST::Order, 1, 0, 3, false}),
    [](const auto& info) { return std::string(info.param.label); });

// Randomized player spawning never puts the player in the last slot.
TEST_F(RaceSetup, RandomizedPlayerSlotIsNeverLast) {
    // Four racers fill slots 0 to 3. Over 30 seeds the set must be exactly 0, 1 and 2, which shows
    // both that slot 3 is not used and that each of the others turns up.
    std::set<int> seen;
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        engine::Random::InitState(seed);
        RaceTrack::world.ReplaceScene("TestTrack", {});
        // Build appends to this list, so without clearing it the templates of earlier seeds would
        // pile up.
        aiTemplates_.clear();
        Build(6, 3);
        race->totalRacers = 4;
        Frames(1);
        seen.insert(PlayerSlot());
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

// A time trial puts the player alone at the time-trial start, released at once: no countdown,
// no grid screen, no replay. A drift race adds the drift scorer to the player's car.
TEST_F(RaceSetup, TimeTrialAndDriftSpecifics) {
    Build(6, 3, RaceType::TimeTrial);
    engine::GameObject& start = world.CreateGameObject("TimeTrialStart");
    start.transform().SetPosition({50, 0, 100});
    race->timeTrialStartPoint = &start;
    MakeHud();
    Frames(1);
    ASSERT_EQ(RaceManager::Racers().size(), 1u);
    EXPECT_EQ(race->_playerStatistic->transform().position(), engine::Vector3(50, 0, 100));
    // 300 frames are 5 seconds, yet the countdown text must still be empty and the state still
    // StartingGrid although the cars are released.
    Frames(300);
    EXPECT_TRUE(race->raceStarted);
    EXPECT_FALSE(race->enableReplay);
    EXPECT_EQ(race->_raceState, RaceState::StartingGrid);
    EXPECT_EQ(hud->racingUI.countdown->text, "");

    // The second race starts from an empty scene, so the time trial's manager and car cannot take
    // part in it.
    world.ReplaceScene("TestTrack", {});
    Build(6, 3, RaceType::Drift);
    Frames(1);
    EXPECT_NE(race->_playerStatistic->GetComponent<Tolvex::DriftPointController>(), nullptr);
}

// "3", "2", "1" a second apart from one second after the delay, "GO!" a second after "1"
// releasing the cars, and the empty text a second later. The state is Racing from the start
// of the countdown, before the cars are released.
TEST_F(RaceSetup, CountdownTextsAndTiming) {
    Build(6, 3);
    MakeHud(6);
    race->countdownDelay = 3;
    std::vector<std::pair<float, std::string>> shown;
    // A value the HUD does not show, so that the first text is recorded even though it is empty.
    // That makes six entries: the initial empty text and five changes.
    std::string last = "?";
    bool racingBeforeGo = false;
    // Ten seconds, which leaves room after the last change, expected at 8 seconds.
    for (int f = 0; f < 60 * 10; ++f) {
        world.Frame(kFrame);
        const std::string& t = hud->racingUI.countdown->text;
        if (t != last) shown.emplace_back(engine::Time::time(), last = t);
        if (race->_raceState == RaceState::Racing && !race->raceStarted) racingBeforeGo = true;
    }
    ASSERT_EQ(shown.size(), 6u);
    const char* texts[] = {"", "3", "2", "1", "GO!", ""};
    // A delay of 3 puts "3" at 3 + 1 = 4 seconds, "GO!" at 7 and the empty text at 8. The first
    // entry is only the starting text, so the loop begins at 1. The tolerance of 0.05 is three
    // frames.
    const float at[] = {0, 4, 5, 6, 7, 8};
    for (std::size_t i = 1; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].second, texts[i]);
        EXPECT_NEAR(shown[i].first, at[i], 0.05f);
    }
    EXPECT_TRUE(racingBeforeGo);
    EXPECT_TRUE(race->raceStarted);
    // The HUD started after the grid was filled: its standings still show one row per racer.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(hud->racingUI.inRaceStandings[i].RowObject()->activeSelf(), i < 4) << i;
}

// With the starting-grid screen, the race waits on the grid until the screen's start action
// runs the countdown with its own delay.
TEST_F(RaceSetup, StartingGridWaitsForTheStartAction) {
    Build(6, 3);
    MakeHud(6);
    race->showStartingGrid = true;
    // Ten seconds with a countdown delay of 0: a countdown that had begun by itself would have
    // released the cars after about 4 seconds.
    Frames(600);
    EXPECT_EQ(race->_raceState, RaceState::StartingGrid);
    EXPECT_TRUE(hud->startingGridPanel->activeSelf());
    EXPECT_EQ(hud->startingGrid[0].position->text, "1");
    EXPECT_FALSE(race->raceStarted);
    hud->StartCountDown(1);
    EXPECT_EQ(race->_raceState, RaceState::Racing);
    EXPECT_TRUE(hud->racePanel->activeSelf());
    // One second of delay and four up to "GO!" make 5 seconds, with five frames to spare.
    Frames(60 * 5 + 5);
    EXPECT_TRUE(race->raceStarted);
}

// Racer names: the player's from the settings, each AI racer a different one from the names
// text, "(Clone)" gone from the object names; once the names run out, numbered names.
TEST_F(RaceSetup, RacerNamesFromTheTextResource) {
    TempFolder assets;
    std::filesystem::create_directories(assets / "texts");
    // Mixes both kinds of line ending with an empty line, and still only three names may come out.
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // set-up reads it.
    std::ofstream(assets / "texts/RacerNames.txt") << "Alma\r\nBruno\n\nCleo\n";
    const std::string previous = engine::Resources::AssetRoot();
    engine::Resources::SetAssetRoot(assets.path());
    Build(6, 5);
    race->totalRacers = 6;
    race->_playerSpawnPosition = PlayerSpawnPosition::Selected;
    race->playerStartRank = 1;
    Frames(1);
    // The asset root is shared by the whole process, so it is put back before any check can fail
    // and later tests find their own assets.
    engine::Resources::SetAssetRoot(previous);

    std::multiset<std::string> names;
    for (Statistics* s : RaceManager::Racers()) {
        EXPECT_EQ(s->gameObject().name.find("(Clone)"), std::string::npos);
        names.insert(s->racerDetails.racerName);
    }
    // A multiset, so a name given twice would show. Five AI racers share three names, which leaves
    // two numbered ones.
    EXPECT_EQ(names, (std::multiset<std::string>{"You", "Alma", "Bruno", "Cleo", "Racer 1", "Racer 2"}));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
}

// Set-up faults stop the set-up with one clear error and leave the grid empty.
TEST_F(RaceSetup, SetUpFaultsStopCleanly) {
    struct Case {
        const char* label;
        int routeNodes;
        bool playerCar;
        int slots;
        const char* error;
    } cases[] = {{"route of one node", 1, true, 6, "The race route needs at least 2 nodes under its path container; the race is not set up."},
                 {"no player car", 16, false, 6, "Please add a player vehicle!"},
                 {"no grid slots", 16, true, 0, "The starting grid has no slots under its spawnpoint container; no racer is placed."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        world.ReplaceScene("TestTrack", {});
        // Errors of the previous case must not count towards this one, as exactly one is expected
        // per case.
        log.Clear();
        std::vector<engine::Vector3> nodes = Rectangle(100, 100, 25);
        // The full rectangle has 16 nodes, so 16 keeps it whole and 1 leaves a single node.
        nodes.resize(static_cast<std::size_t>(c.routeNodes));
        MakeRoute(nodes);
        MakeRace();
        MakeGrid(c.slots);
        playerTemplate = Template("Player", true);
        if (c.playerCar) race->playerCar = playerTemplate.get();
        MakeHud();
        // More than six seconds of frames, so an error repeated on later frames would break the
        // count of one.
        Frames(400);
        EXPECT_TRUE(RaceManager::Racers().empty());
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error));
        EXPECT_EQ(hud->racingUI.countdown->text, "");
    }
}

TEST(RaceManagerHelpers, SetValueReplaceStringFormatTime) {
    // The value is held between 1 and the limit, and the limit wins when it is below 1: 4 with a
    // limit of 0 gives 0.
    struct {
        int val, other, expected;
    } clamps[] = {{8, 6, 6}, {0, 6, 1}, {1, 6, 1}, {-3, 6, 1}, {4, 4, 4}, {9, 4, 4}, {4, 0, 0}};
    for (auto c : clamps) EXPECT_EQ(RaceManager::SetValue(c.val, c.other), c.expected) << c.val << " " << c.other;

    EXPECT_EQ(RaceManager::ReplaceString("Ai(Clone)(Clone)", "(Clone)"), "Ai");
    EXPECT_EQ(RaceManager::ReplaceString("Car", ""), "Car");

    // Minutes, seconds and hundredths, cut off rather than rounded: 59.999 stays at 59:99. Minutes
    // run past 99 instead of turning into hours.
    struct {
        float t;
        const char* text;
    } times[] = {{0, "00:00:00"}, {83.456f, "01:23:45"}, {67.5f, "01:07:50"}, {59.999f, "00:59:99"}, {6000, "100:00:00"}};
    for (auto c : times) EXPECT_EQ(RaceManager::FormatTime(c.t), c.text) << c.t;
}

} // namespace
