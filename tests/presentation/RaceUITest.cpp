/*
 * Checks what the race HUD shows by setting race and racer fields directly, calling the HUD's
 * refresh methods and reading back texts, colours and active flags. The fixture builds a route, a
 * race and a HUD, in that order, before each test. Tests with several racers add them through
 * Field, which also refreshes the standings, and Rank then orders them from chosen completion
 * values. Fades and queued messages depend on game time, so their tests step frames and compare
 * the result with elapsed seconds.
 */
#include <gtest/gtest.h>

#include "platform/carpackage/CarFactory.h"
#include "platform/carpackage/CarSettings.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/SceneManager.h"
#include "race/DriftPointController.h"
#include "race/RaceTrack.h"

using Tolvex::RaceManager;

using Tolvex::RaceUI;
using Tolvex::Statistics;

namespace {

class RaceUITest : public RaceTrack {
protected:
    void SetUp() override {
        MakeRoute(Rectangle(100, 100, 25));
        MakeRace();
        // LiveStandings reads the standings row at index 3 and expects the number 4 in it, so the
        // HUD needs at least four rows.
        MakeHud(4);
    }
    // Racers placed by hand, ranked once; the first is the player.
    std::vector<Statistics*> Field(std::vector<std::string> names) {
        std::vector<Statistics*> out;
        // The last argument marks the player and is true for index 0 alone. The vector holds plain
        // pointers to racers it does not own.
        for (std::size_t i = 0; i < names.size(); ++i) out.push_back(&AddRacer(names[i], 0, i == 0));
        Frames(1);
        // The racer count is refreshed before the standings, because whether a row is shown
        // depends on how many racers there are.
        ranks->RefreshRacerCount();
        hud->RefreshInRaceStandings();
        return out;
    }
    // Values pair with racers by index and nothing checks the lengths, so completion needs at
    // least one value per racer. Ranks are recomputed first and then handed to the cars. With {20,
    // 50, 10} the second racer comes first, the first second and the third last.
    void Rank(const std::vector<Statistics*>& racers, const std::vector<float>& completion) {
        for (std::size_t i = 0; i < racers.size(); ++i) racers[i]->GetComponent<Tolvex::ProgressTracker>()->raceCompletion = completion[i];
        ranks->RefreshRanks();
        ranks->SetCarRank();
    }
    // Reads the row's own flag, so a hidden parent panel does not make a row count as hidden.
    static bool Shown(const Tolvex::RacerInfoUI& row) { return row.RowObject()->activeSelf(); }
};

// Exactly one top-level panel per race state.
TEST_F(RaceUITest, OnePanelPerState) {
    Frames(1);
    const std::vector<std::pair<RaceState, engine::GameObject*>> expected = {
        {RaceState::StartingGrid, hud->startingGridPanel.get()}, {RaceState::Racing, hud->racePanel.get()},
        {RaceState::Paused, hud->pausePanel.get()},             {RaceState::Complete, hud->raceCompletePanel.get()},
        {RaceState::KnockedOut, hud->failRacePanel.get()},      {RaceState::Replay, hud->replayPanel.get()}};
    // Each of the six states is checked against all six panels, 36 checks in all, so a panel left
    // on from the state before shows up as well as one that fails to open.
    for (auto& [state, on] : expected) {
        SCOPED_TRACE(RaceStateName(state));
        race->SwitchRaceState(state);
        for (auto& [other, panel] : expected) EXPECT_EQ(panel->activeSelf(), panel == on) << panel->name;
    }
}

// The results block is the table except in a drift race.
TEST_F(RaceUITest, ResultBlockByRaceType) {
    // Drift sits between two other types, so the last pass also proves that the block comes back
    // after being hidden.
    for (RaceType type : {RaceType::Circuit, RaceType::Drift, RaceType::SpeedTrap}) {
        race->_raceType = type;
        // The type is written straight to the field, so the HUD has to be told to lay itself out
        // again.
        hud->ConfigureUiBasedOnRaceType();
        EXPECT_EQ(hud->raceResultsPanel->activeSelf(), type != RaceType::Drift);
    }
}

// Standings rows: numbered once when the HUD clears, shown for each racer of a race of at
// least 2, coloured for the player, and following the ranking.
TEST_F(RaceUITest, LiveStandings) {
    auto r = Field({"Me", "Bea", "Cy"});
    auto& rows = hud->racingUI.inRaceStandings;
    EXPECT_EQ(rows[0].position->text, "1");
    // The fourth row has its number although only three racers exist: the number belongs to the
    // row, not to whoever fills it.
    EXPECT_EQ(rows[3].position->text, "4");
    EXPECT_TRUE(Shown(rows[0]) && Shown(rows[1]) && Shown(rows[2]));
    EXPECT_FALSE(Shown(rows[3]));

    race->SwitchRaceState(RaceState::Racing);
    // Completion 50 puts Bea first, 20 puts Me second and 10 leaves Cy third.
    Rank(r, {20, 50, 10});
    hud->UpdateUI();
    EXPECT_EQ(rows[0].name->text, "Bea");
    EXPECT_EQ(rows[1].name->text, "Me");
    // Green follows the player into the second row, while the leader's row stays white.
    EXPECT_EQ(rows[1].name->color, engine::Color(0, 1, 0, 1));
    EXPECT_EQ(rows[1].position->color, engine::Color(0, 1, 0, 1));
    EXPECT_EQ(rows[0].name->color, engine::Color(1, 1, 1, 1));
    EXPECT_EQ(rows[2].name->text, "Cy");
}

// One racer is below the minimum of two for live standings, yet the starting grid and the results
// must still list them.
TEST_F(RaceUITest, LoneRacerHasNoStandingsButGridAndResults) {
    auto r = Field({"Me"});
    EXPECT_FALSE(Shown(hud->racingUI.inRaceStandings[0]));
    race->SwitchRaceState(RaceState::StartingGrid);
    Rank(r, {0});
    hud->UpdateUI();
    EXPECT_EQ(hud->startingGrid[0].name->text, "Me");
    EXPECT_EQ(hud->startingGrid[0].position->text, "1");
    race->SwitchRaceState(RaceState::Complete);
    hud->UpdateUI();
    EXPECT_EQ(hud->raceResults[0].name->text, "Me");
    // The racer never gets finishedRace set, so the results show them as still on track.
    EXPECT_EQ(hud->raceResults[0].totalTime->text, "Running...");
}

// Result cells: total time once finished, "Knocked Out" for anyone out (finished or not),
// "Running..." while on track; "--:--:--" for a racer that never completed a lap. A speed-trap
// name cell carries the record and unit, bracket left open; the grid shows the plain name.
TEST_F(RaceUITest, ResultCellsAndSpeedTrapNames) {
    race->_raceType = RaceType::SpeedTrap;
    auto r = Field({"Me", "Bea", "Cy"});
    // The records alone decide the order here: 700 puts Bea first, 512 Me second and 100 Cy third.
    // Rank is later given equal completion for everyone, so track progress cannot produce this
    // result.
    r[0]->speedRecord = 512;
    r[1]->speedRecord = 700;
    r[2]->speedRecord = 100;
    r[0]->finishedRace = true;
    r[0]->totalRaceTime = "02:10:05";
    r[0]->bestLapTime = "00:40:00";
    // Bea is both finished and knocked out, which proves that the knockout text wins over a
    // finishing time.
    r[1]->finishedRace = r[1]->knockedOut = true;
    Rank(r, {0, 0, 0});
    race->SwitchRaceState(RaceState::Complete);
    hud->UpdateUI();
    auto& rows = hud->raceResults;
    EXPECT_EQ(rows[0].name->text, "Bea [700 KMH");
    EXPECT_EQ(rows[0].totalTime->text, "Knocked Out");
    EXPECT_EQ(rows[1].name->text, "Me [512 KMH");
    EXPECT_EQ(rows[1].totalTime->text, "02:10:05");
    EXPECT_EQ(rows[1].bestLapTime->text, "00:40:00");
    EXPECT_EQ(rows[1].position->text, "2");
    EXPECT_EQ(rows[2].totalTime->text, "Running...");
    EXPECT_EQ(rows[2].bestLapTime->text, "--:--:--");
    // No vehicle name is set for this racer, and the cell must then be empty.
    EXPECT_EQ(rows[2].vehicleName->text, "");
    race->SwitchRaceState(RaceState::StartingGrid);
    hud->UpdateUI();
    // The same ranking is shown without the speed record, so the suffix belongs to the results
    // table and not to the racer's name.
    EXPECT_EQ(hud->startingGrid[1].name->text, "Me");
}

// The in-race readouts of each mode.
TEST_F(RaceUITest, ReadoutsPerMode) {
    auto r = Field({"Me", "Bea", "Cy"});
    Statistics& me = *r[0];
    // Rank, lap and times are set after Field has run its frame and refreshes. From here on the
    // test calls just UpdateUI, so the hand-set values are what the HUD reads.
    me.rank = 2;
    me.lap = 3;
    me.checkpoint = 4;
    me.currentLapTime = "00:12:34";
    me.totalRaceTime = "01:02:03";
    race->totalLaps = 5;
    // Seconds left on the elimination clock; 30 is expected as "00:30:00", that is minutes,
    // seconds and hundredths.
    race->eliminationCounter = 30;
    engine::GameObject& gates = world.CreateGameObject("Gates");
    // Six gates and five laps make the checkpoint total 30, as in "CP 4/30".
    for (int i = 0; i < 6; ++i) me.checkpoints.emplace_back(&world.CreateGameObject("Gate", &gates.transform()));
    auto& ui = hud->racingUI;
    // One row per race type with the exact text of each readout. An empty string means that the
    // mode must clear the field, so text left by the previous row would fail the check.
    struct Case {
        RaceType type;
        const char *rank, *lap, *current, *total, *previous;
    } cases[] = {
        {RaceType::Circuit, "Pos 2/3", "Lap 3/5", "Current 00:12:34", "Total 01:02:03", "Last --:--:--"},
        {RaceType::TimeTrial, "Pos 2/3", "Lap 3", "Current 00:12:34", "Total 01:02:03", "Last --:--:--"},
        {RaceType::Checkpoints, "Pos 2/3", "CP 4/30", "Time : 00:12:34", "", ""},
        {RaceType::Elimination, "Pos 2/3", "Lap 3/5", "Time : 00:30:00", "Total 01:02:03", "Last --:--:--"},
        {RaceType::Drift, "", "Lap 3/5", "Time 00:12:34", "Total 01:02:03", "Last --:--:--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(RaceTypeName(c.type));
        race->_raceType = c.type;
        hud->UpdateUI();
        EXPECT_EQ(ui.rank->text, c.rank);
        EXPECT_EQ(ui.lap->text, c.lap);
        EXPECT_EQ(ui.currentLapTime->text, c.current);
        EXPECT_EQ(ui.totalTime->text, c.total);
        EXPECT_EQ(ui.previousLapTime->text, c.previous);
        // No best time is stored yet, so the placeholder is expected in every mode of the table.
        EXPECT_EQ(ui.bestLapTime->text, "Best --:--:--");
    }
    race->_raceType = RaceType::Checkpoints;
    // Two laps of six gates give 12, which shows that the total follows the lap count.
    race->totalLaps = 2;
    hud->UpdateUI();
    EXPECT_EQ(ui.lap->text, "CP 4/12");

    me.prevLapTime = "00:41:00";
    // The key is "BestTime" followed by the scene name, and the value is stored as formatted text.
    // 83.5 s is 1 minute, 23 seconds and 50 hundredths, hence "01:23:50".
    engine::PlayerPrefs::SetString("BestTimeTestTrack", RaceManager::FormatTime(83.5f));
    // Checkpoint mode blanks the previous lap, so the type goes back to Circuit before that
    // readout is checked.
    race->_raceType = RaceType::Circuit;
    hud->UpdateUI();
    EXPECT_EQ(ui.previousLapTime->text, "Last 00:41:00");
    EXPECT_EQ(ui.bestLapTime->text, "Best 01:23:50");
}

// The flag is set by hand and no frame runs before UpdateUI, so nothing recomputes it from the
// car's heading. The second half proves that text and image are both cleared once the flag drops.
TEST_F(RaceUITest, WrongWayWarningWhileRacing) {
    auto r = Field({"Me", "Bea"});
    race->SwitchRaceState(RaceState::Racing);
    r[0]->goingWrongway = true;
    hud->UpdateUI();
    EXPECT_EQ(hud->racingUI.wrongwayText->text, "Wrong Way!");
    EXPECT_TRUE(hud->racingUI.wrongwayImage->enabled());
    r[0]->goingWrongway = false;
    hud->UpdateUI();
    EXPECT_EQ(hud->racingUI.wrongwayText->text, "");
    EXPECT_FALSE(hud->racingUI.wrongwayImage->enabled());
}

// Drift results: points grouped, times, and exactly one medal by position.
TEST_F(RaceUITest, DriftResultsAndMedals) {
    race->_raceType = RaceType::Drift;
    auto r = Field({"Me"});
    auto& drift = r[0]->gameObject().AddComponent<Tolvex::DriftPointController>();
    drift.totalDriftPoints = 12345;
    drift.bestDrift = 6000;
    drift.longestDrift = 6.5f;
    r[0]->_totalTimeCounter = 60;
    hud->_driftPointController = &drift; // added after the HUD found the player
    Frames(1);
    race->SwitchRaceState(RaceState::Complete);
    auto& d = hud->driftResults;
    // Rank 4 is included because bronze goes to every place below second, not just to third.
    for (int rank : {1, 2, 3, 4}) {
        SCOPED_TRACE(rank);
        r[0]->rank = rank;
        hud->UpdateUI();
        EXPECT_EQ(d.gold->gameObject().activeSelf(), rank == 1);
        EXPECT_EQ(d.silver->gameObject().activeSelf(), rank == 2);
        EXPECT_EQ(d.bronze->gameObject().activeSelf(), rank > 2);
    }
    // Points carry a thousands separator, 60 s reads "01:00:00" and the longest drift has two
    // decimals.
    EXPECT_EQ(d.totalPoints->text, "Total Points : 12,345");
    EXPECT_EQ(d.driftRaceTime->text, "Time : 01:00:00");
    EXPECT_EQ(d.bestDrift->text, "Best Drift : 6,000 pts");
    EXPECT_EQ(d.longestDrift->text, "Longest Drift : 6.50 s");
}

// Three messages in one frame: A first (its own time and colour), then C, then B, each of
// those two for 2 s in white; every message fades over half a second before the next.
TEST_F(RaceUITest, RaceInfoQueueIsLastInFirstOut) {
    Frames(1);
    // The alpha of 0.2 is ignored: the message appears fully opaque in its own red. B and C ask
    // for 5 s in blue, but as queued messages they get 2 s in white.
    hud->ShowRaceInfo("A", 1, engine::Color(1, 0, 0, 0.2f));
    hud->ShowRaceInfo("B", 5, engine::Color(0, 0, 1, 1));
    hud->ShowRaceInfo("C", 5, engine::Color(0, 0, 1, 1));
    engine::ui::Text& info = *hud->racingUI.raceInfo;
    EXPECT_EQ(info.text, "A");
    EXPECT_EQ(info.color, engine::Color(1, 0, 0, 1));
    std::vector<std::pair<float, std::string>> shown{{0, "A"}};
    const float t0 = engine::Time::time();
    // These 480 frames have to outlast the whole sequence, which ends about 6.5 s after A appears.
    for (int f = 0; f < 60 * 8; ++f) {
        world.Frame(kFrame);
        // An entry is added only when the text changes, so the list holds each message once with
        // the time it appeared.
        if (info.text != shown.back().second) shown.emplace_back(engine::Time::time() - t0, info.text);
        if (info.text == "C" || info.text == "B") {
            // Alpha is dropped from the comparison because it changes while the message fades.
            EXPECT_EQ(glm::vec3(info.color), glm::vec3(1, 1, 1));
        }
    }
    // Stops the test here on a wrong count, since the lines below index up to entry 3.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[1].second, "C");
    // A stays 1 s and fades for 0.5 s, so C starts at 1.5 s. Each later message adds 2 s plus 0.5
    // s, which gives 4.0 s and 6.5 s.
    EXPECT_NEAR(shown[1].first, 1.5f, 0.05f);
    EXPECT_EQ(shown[2].second, "B");
    EXPECT_NEAR(shown[2].first, 4.0f, 0.05f);
    EXPECT_EQ(shown[3].second, "");
    EXPECT_NEAR(shown[3].first, 6.5f, 0.05f);
    EXPECT_TRUE(hud->raceInfos.empty());
}

// The opening fade runs 2 s from black at the default speed, unless the curtain starts opaque.
TEST_F(RaceUITest, OpeningFade) {
    for (float startAlpha : {0.0f, 1.0f}) {
        SCOPED_TRACE(startAlpha);
        // Each pass needs a HUD that has not run a frame yet, so the scene from SetUp or from the
        // previous pass is replaced and rebuilt.
        world.ReplaceScene("TestTrack", {});
        MakeRoute(Rectangle(100, 100, 25));
        MakeRace();
        MakeHud();
        engine::ui::Image& curtain = world.CreateGameObject("Fade").AddComponent<engine::ui::Image>();
        curtain.color = engine::Color(0, 0, 0, startAlpha);
        hud->screenFade = &curtain;
        // The curtain and the flag must be in place before the first frame, when the opening fade
        // begins.
        hud->fadeOnStart = true;
        Frames(1);
        // A transparent curtain jumps to black and loses 0.5 alpha per second from the first frame
        // on. One that starts opaque keeps alpha 1 throughout.
        EXPECT_NEAR(curtain.color.w, startAlpha == 0 ? 1 - 0.5f * kFrame : 1, 1e-4f);
        Frames(60);
        // After 61 frames, about one second, half of the 2 s fade is done.
        EXPECT_NEAR(curtain.color.w, startAlpha == 0 ? 0.5f : 1, 0.02f);
        Frames(61);
        EXPECT_NEAR(curtain.color.w, startAlpha == 0 ? 0 : 1, 0.02f);
    }
}

// Restart while paused resumes first, fades to black over 1 s and reloads this scene; Exit
// without the exit fade goes to "Menu" at once.
TEST_F(RaceUITest, RestartAndExit) {
    engine::ui::Image& curtain = world.CreateGameObject("Fade").AddComponent<engine::ui::Image>();
    hud->screenFade = &curtain;
    Frames(1);
    // The pause is imitated by hand, with the state and a time scale of zero. Restart has to undo
    // both, or a fade that runs on game time would never advance.
    race->_raceState = RaceState::Paused;
    engine::Time::SetTimeScale(0);
    hud->Restart();
    EXPECT_EQ(race->_raceState, RaceState::Racing);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    Frames(50);
    // After 50 frames the curtain is only partly black, so no scene may be requested yet; 12 more
    // frames carry it past the full second.
    EXPECT_EQ(hud->requestedScene(), "");
    EXPECT_NEAR(curtain.color.w, 50 * kFrame, 0.02f);
    Frames(12);
    EXPECT_EQ(hud->requestedScene(), "TestTrack");

    hud->fadeOnExit = false;
    hud->Exit();
    // No frame runs after Exit, so the request has to be made within the call itself.
    EXPECT_EQ(hud->requestedScene(), "Menu");
}

// A race started with no menu scene to return to: Exit ends the game instead of failing to load.
TEST_F(RaceUITest, ExitWithoutAMenuSceneLeavesTheGame) {
    // The test gives this scene manager no "Menu" scene, so Exit has nothing to load. The name is
    // still recorded as requested although the game quits.
    world.AddModule(std::make_unique<engine::SceneManager>(world));
    hud->fadeOnExit = false;
    hud->Exit();
    EXPECT_TRUE(world.quitRequested());
    EXPECT_EQ(hud->requestedScene(), "Menu");
}

// At the end of a race only the finished text stays up in the race panel.
TEST_F(RaceUITest, EndOfRaceLeavesOnlyTheFinishedText) {
    Frames(1);
    race->SwitchRaceState(RaceState::Racing);
    hud->SetFinishedText("FINISHED");
    hud->DisableRacePanelChildren();
    EXPECT_TRUE(hud->racePanel->activeSelf());
    // activeInHierarchy also covers the parents, so this proves the text is really visible, while
    // the checks on rank and countdown read their own flags.
    EXPECT_TRUE(hud->racingUI.finishedText->gameObject().activeInHierarchy());
    EXPECT_EQ(hud->racingUI.finishedText->text, "FINISHED");
    EXPECT_FALSE(hud->racingUI.rank->gameObject().activeSelf());
    EXPECT_FALSE(hud->racingUI.countdown->gameObject().activeSelf());
}

TEST_F(RaceUITest, RewardTextsAndNeedle) {
    engine::GameObject& needle = world.CreateGameObject("Needle");
    hud->vehicleUI.needle = &needle;
    Field({"Me", "Bea"});
    Frames(1);
    // The stored rotation is -20 and the transform gets 20: the sign is flipped when the angle is
    // applied.
    EXPECT_NEAR(needle.transform().localEulerAngles().z, 20, 1e-3f) << "no controller: the needle rests at its minimum";
    EXPECT_FLOAT_EQ(hud->vehicleUI.needleRotation, -20);

    hud->SetRewardText("500", "", "Harbour");
    EXPECT_EQ(hud->rewardTexts.rewardCurrency->text, "You won : 500 Cr");
    // An empty reward leaves its line blank instead of showing a prefix with nothing after it.
    EXPECT_EQ(hud->rewardTexts.rewardVehicle->text, "");
    EXPECT_EQ(hud->rewardTexts.rewardTrack->text, "You Unlocked : Harbour");
}

// The speedometer of a package car: the screen rounds, the dashboard text does not, the needle
// turns with the speed.
TEST_F(RaceUITest, SpeedometerOfAPackageCar) {
    engine::GameObject& carObject = engine::SpawnCar(world, engine::StockCar(engine::CarKind::Light), {0, 0, 0});
    auto& stats = carObject.AddComponent<Statistics>();
    auto& car = *carObject.GetComponent<engine::CarController>();
    auto& speed = MakeText("Speed", *hud->racePanel);
    auto& gear = MakeText("Gear", *hud->racePanel);
    hud->vehicleUI.currentSpeed = &speed;
    hud->vehicleUI.currentGear = &gear;
    engine::GameObject& needle = world.CreateGameObject("Needle");
    hud->vehicleUI.needle = &needle;
    // The HUD is never handed this text, so it has to find the dashboard display itself.
    auto& dash = world.CreateGameObject("3DSpeedText").AddComponent<engine::TextMesh>();
    // The player is assigned directly and VehicleGUI called without a frame, so no simulation step
    // changes the speed of 87.6 set below.
    hud->player = &stats;
    car.speed = 87.6f;
    car.currentGear = 4;
    hud->VehicleGUI();
    EXPECT_EQ(speed.text, "88KMH");
    EXPECT_EQ(gear.text, "4");
    EXPECT_EQ(dash.text, "87.6KMH");
    // 87.6 of 220 is about 0.398, times 0.85 about 0.338; of a 240 degree sweep that is 81.2, so
    // from -20 the needle ends near 61.2.
    EXPECT_NEAR(hud->vehicleUI.needleRotation, -20 + 240 * (87.6f / 220 * 0.85f), 1e-3f);

    engine::CarSettings::Instance().units = engine::Units::MPH;
    hud->VehicleGUI();
    EXPECT_EQ(speed.text, "54MPH");
    // The settings are one shared instance, so MPH would carry over into later tests without this
    // reset.
    engine::CarSettings::Reset();
}

} // namespace
