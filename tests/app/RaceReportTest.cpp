/*
 * Builds the race sections of a run report on top of the RaceTrack fixture and reads them back as
 * JSON. The sections are added before the track exists, the race then runs for 600 frames, and
 * only after that is the report built, so it describes the race as it stands at the end.
 */
#include <gtest/gtest.h>

#include "app/RaceReport.h"
#include "race/RaceTrack.h"

namespace {

class RaceReportTest : public RaceTrack {};

// The race part of a headless report after a countdown: settings after set-up, racers in rank
// order, and the countdown texts as the player saw them.
TEST_F(RaceReportTest, SettingsRacersAndHudTexts) {
    tolvex::app::RunReport report;
    tolvex::app::AddRaceSections(report);
    Build(6, 3);
    race->totalRacers = 3;
    // Zero laps is set on purpose: the report below expects 1, the count after set-up.
    race->totalLaps = 0;
    race->_playerSpawnPosition = Tolvex::PlayerSpawnPosition::Selected;
    race->playerStartRank = 2;
    MakeHud();
    Frames(60 * 10);
    const auto r = report.Build("TestTrack", 7, 10);
    EXPECT_EQ(r["raceState"], "Racing");
    EXPECT_EQ(r["settings"]["raceType"], "Circuit");
    EXPECT_EQ(r["settings"]["totalLaps"], 1);
    EXPECT_EQ(r["settings"]["totalRacers"], 3);
    EXPECT_EQ(r["settings"]["playerStartRank"], 2);
    EXPECT_EQ(r["settings"]["timerType"], "CountUp");
    EXPECT_EQ(r["settings"]["aiDifficulty"], "Custom");
    EXPECT_GT(r["settings"]["raceDistance"].get<float>(), 390.0f);
    ASSERT_EQ(r["racers"].size(), 3u);
    int players = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& racer = r["racers"][i];
        // Ranks start at 1 while the array starts at 0, so the entry at index 0 must have rank 1.
        EXPECT_EQ(racer["rank"], static_cast<int>(i) + 1);
        players += racer["player"].get<bool>();
        for (const char* key : {"name", "vehicleName", "lap", "finishedRace", "knockedOut", "bestLapTime", "totalRaceTime",
                                "raceCompletion", "respawns", "speedRecord", "driftPoints"})
            EXPECT_TRUE(racer.contains(key)) << key;
    }
    EXPECT_EQ(players, 1);
    // The closing empty string is the countdown text being cleared after GO!.
    EXPECT_EQ(r["hud"]["countdown"], (std::vector<std::string>{"3", "2", "1", "GO!", ""}));
    EXPECT_TRUE(r["hud"]["failTitle"].empty());
}

} // namespace
