#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

using testsupport::RunTolvex;
using testsupport::TempDir;

TEST(PlayerScript, AScriptedHeadlessRunPlaysThroughAndABrokenScriptStopsIt) {
    TempDir home;
    const std::string good = home / "good.json";
    const std::string bad = home / "bad.json";
    std::ofstream(good) << R"({"events": [{"t": 0, "key": "UpArrow", "down": true}, {"t": 0.5, "axis": "Horizontal", "value": 1}]})";
    std::ofstream(bad) << R"({"events": [{"t": 0, "key": "UpArrow", "down": true}, {"t": 1, "key": "Warp", "down": true}]})";

    auto r = RunTolvex("--headless --max-seconds 1 --player 'script:" + good + "'", home);
    EXPECT_EQ(r.status, 0) << r.err;

    r = RunTolvex("--headless --max-seconds 1 --player 'script:" + bad + "'", home);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("events[1]: unknown key \"Warp\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
}

// The shipped race scene binds the player's keys to the package car: an up-arrow script takes
// the player's car well past where it would stand idle after the same start.
TEST(PlayerScript, UpArrowDrivesThePlayersCarInTheShippedRaceScene) {
    TempDir home;
    const std::string up = home / "up.json";
    std::ofstream(up) << R"({"events": [{"t": 0, "key": "UpArrow", "down": true}]})";
    auto completion = [&](const std::string& player) {
        const auto r = RunTolvex("--headless --scene Environment-1 --seed 3 --max-seconds 20 --report - --player " + player, home);
        EXPECT_EQ(r.status, 0) << r.err;
        const auto report = nlohmann::json::parse(r.out);
        for (const auto& racer : report["racers"])
            if (racer["player"].get<bool>()) return racer["raceCompletion"].get<float>();
        ADD_FAILURE() << "no player in the report";
        return 0.0f;
    };
    const float idle = completion("idle");
    const float driven = completion("'script:" + up + "'");
    EXPECT_GT(driven, idle + 2) << "idle " << idle << ", driven " << driven;
}
