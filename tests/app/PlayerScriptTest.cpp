/*
 * Plays a scripted input file through a headless run, then a script with an unknown key. The good
 * script mixes a key event and an axis event.
 */
#include <gtest/gtest.h>

#include <fstream>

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

    // The first event is valid, so the message has to count from zero and point at events[1], and
    // it must name the script file too.
    r = RunTolvex("--headless --max-seconds 1 --player 'script:" + bad + "'", home);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("events[1]: unknown key \"Warp\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
}
