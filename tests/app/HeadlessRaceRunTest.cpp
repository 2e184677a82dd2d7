// The real program on a small race scene: set-up from the stored preferences, the countdown,
// and the race's part of the report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A square route, a grid of 6, the race manager asking for the stored preferences, a data
// loader with one player car, the level table, and a HUD with its countdown text.
constexpr const char* kScene = R"({"scene": "Environment-1", "objects": [
  {"name": "Route", "components": [{"type": "Tolvex.WaypointCircuit", "fields": {"waypointList": {"items": [
      "Route/N0", "Route/N1", "Route/N2", "Route/N3", "Route/N4", "Route/N5", "Route/N6", "Route/N7"]}}}],
   "children": [{"name": "N0", "position": [0, 0, 0]}, {"name": "N1", "position": [0, 0, 50]},
                {"name": "N2", "position": [0, 0, 100]}, {"name": "N3", "position": [50, 0, 100]},
                {"name": "N4", "position": [100, 0, 100]}, {"name": "N5", "position": [100, 0, 50]},
                {"name": "N6", "position": [100, 0, 0]}, {"name": "N7", "position": [50, 0, 0]}]},
  {"name": "Grid", "components": [{"type": "Tolvex.SpawnpointContainer"}], "children": [
      {"name": "S1", "position": [0, 0, -5]}, {"name": "S2", "position": [0, 0, -10]},
      {"name": "S3", "position": [0, 0, -15]}, {"name": "S4", "position": [0, 0, -20]},
      {"name": "S5", "position": [0, 0, -25]}, {"name": "S6", "position": [0, 0, -30]}]},
  {"name": "Levels", "components": [{"type": "Managers.RaceManager", "fields": {"rewards": [{"minimumPositionToComplete": 3}]}}]},
  {"name": "RaceManager", "components": [
      {"type": "Tolvex.RankManager"},
      {"type": "Tolvex.RaceManager", "fields": {"loadRacePreferences": true, "pathContainer": "Route",
          "spawnpointContainer": "Grid", "countdownDelay": 1,
          "opponentCars": [{"template": "AiCar.json"}, {"template": "AiCar.json"}, {"template": "AiCar.json"}]}}],
   "children": [{"name": "Preferences", "components": [
      {"type": "Tolvex.DataLoader", "fields": {"playerCars": [{"template": "PlayerCar.json"}]}}]}]},
  {"name": "Canvas", "components": [{"type": "Tolvex.RaceUI", "fields": {"fadeOnStart": false,
      "racePanel": "Canvas/RacePanel", "racingUI": {"countdown": "Canvas/RacePanel/Countdown",
      "raceInfo": "Canvas/RacePanel/Info"}}}],
   "children": [{"name": "RacePanel", "children": [
      {"name": "Countdown", "components": [{"type": "UI.Text"}]},
      {"name": "Info", "components": [{"type": "UI.Text"}]}]}]}
]})";

std::string Car(const char* name, const char* tag) {
    return std::string(R"({"template": true, "root": {"name": ")") + name + R"(", "tag": ")" + tag +
           R"(", "components": [{"type": "Tolvex.Statistics", "fields": {"racerDetails": {"vehicleName": ")" + name +
           R"("}}}, {"type": "Tolvex.ProgressTracker"}]}})";
}

TEST(HeadlessRaceRun, CountdownAndRaceReport) {
    testsupport::TempDir home;
    const fs::path assets = home.path() / "assets";
    fs::create_directories(assets / "input");
    fs::copy(fs::path(TOLVEX_ASSETS_DIR) / "input", assets / "input", fs::copy_options::recursive);
    Write(assets / "scenes/Environment-1.json", kScene);
    Write(assets / "templates/PlayerCar.json", Car("PlayerCar", "Player"));
    Write(assets / "templates/AiCar.json", Car("AiCar", "Untagged"));
    Write(assets / "texts/RacerNames.txt", "Alma\nBruno\nCleo\nDario\n");

    const auto r = testsupport::RunTolvex("--headless --scene Environment-1 --set Race_Type=Circuit --set Opponents_Count=4 "
                                          "--max-seconds 10 --report -",
                                          home, "TOLVEX_ASSETS='" + assets.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto report = nlohmann::json::parse(r.out);
    EXPECT_EQ(report["hud"]["countdown"], (std::vector<std::string>{"3", "2", "1", "GO!", ""}));
    EXPECT_EQ(report["raceState"], "Racing");
    EXPECT_EQ(report["settings"]["raceType"], "Circuit");
    EXPECT_EQ(report["settings"]["totalRacers"], 4);
    EXPECT_EQ(report["settings"]["aiDifficulty"], "Meduim");
    ASSERT_EQ(report["racers"].size(), 4u);
    int players = 0;
    for (auto& racer : report["racers"]) {
        players += racer["player"].get<bool>();
        EXPECT_FALSE(racer["name"].get<std::string>().empty());
        // These cars have no engine: they crawl from the start to the end of the run (on this
        // early level there is no respawn point to put them back at).
        EXPECT_GT(racer["longestSlowSeconds"].get<double>(), 3.0);
        EXPECT_TRUE(racer["overtakes"].is_number_integer());
    }
    EXPECT_EQ(players, 1);

    // On a later level the stuck check puts them back on the route: first 1 s after the start,
    // then, as that jump counts as moving, 8 s later. Each respawn ends a spell, so the longest
    // is the 8 s between them, not the 10 s since the start.
    const auto later = testsupport::RunTolvex("--headless --scene Environment-1 --set Race_Type=Circuit --set Opponents_Count=4 "
                                              "--set CurrentLevel=5 --max-seconds 14 --report -",
                                              home, "TOLVEX_ASSETS='" + assets.string() + "'");
    ASSERT_EQ(later.status, 0) << later.err;
    const auto laterReport = nlohmann::json::parse(later.out);
    for (auto& racer : laterReport["racers"]) {
        EXPECT_EQ(racer["respawns"].get<int>(), 2);
        EXPECT_NEAR(racer["longestSlowSeconds"].get<double>(), 8.0, 0.1);
    }
}

} // namespace
