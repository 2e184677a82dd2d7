// Every race scene, as a player's machine runs it: ten cars on the grid for a minute of racing,
// and not one warning or error in the log.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

namespace {

class EnvironmentRace : public ::testing::TestWithParam<int> {};

TEST_P(EnvironmentRace, TenRacersRaceAMinuteWithACleanLog) {
    testsupport::TempDir home;
    const std::string scene = "Environment-" + std::to_string(GetParam());
    const std::string report = home / "report.json";
    auto run = testsupport::RunTolvex("--headless --scene " + scene +
                                          " --set Race_Type=Circuit --set Opponents_Count=10 --max-seconds 60 --seed 7"
                                          " --profile '" + (home / "p.db") + "' --report '" + report + "'",
                                      home);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto r = nlohmann::json::parse(testsupport::ReadWhole(report));
    EXPECT_EQ(r["scene"], scene);
    EXPECT_EQ(r["simulatedSeconds"], 60.0);
    EXPECT_EQ(r["raceState"], "Racing");
    ASSERT_EQ(r["racers"].size(), 10u);
    for (const auto& racer : r["racers"]) EXPECT_GT(racer["raceCompletion"].get<float>(), 0.0f) << racer["name"];
    for (const auto& line : r["log"]) EXPECT_EQ(line["level"], "information") << line["text"];
    EXPECT_EQ(r["hud"]["countdown"], (std::vector<std::string>{"3", "2", "1", "GO!", ""}));
}

INSTANTIATE_TEST_SUITE_P(Scenes, EnvironmentRace, ::testing::Range(1, 11),
                         [](const auto& info) { return "Environment" + std::to_string(info.param); });

} // namespace
