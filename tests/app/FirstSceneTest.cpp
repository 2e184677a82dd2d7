/*
 * Runs the program headless against a scene file that is cut off, a scene name that does not exist
 * and finally the stock first scene. The first two must end with status 1 and name the culprit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/RunProgram.h"

namespace {

TEST(SceneCommand, ABrokenFirstSceneStopsCleanlyWithOneMessage) {
    testsupport::TempDir home;
    std::filesystem::create_directories(home.path() / "assets/scenes");
    // The JSON stops inside an open array, so the parser fails on the first line, which the
    // message has to give.
    std::ofstream(home / "assets/scenes/Environment-1.json") << "{\"objects\": [";
    const std::string profile = " --profile '" + (home / "p.db") + "'";
    const std::string assets = "TOLVEX_ASSETS='" + (home / "assets") + "'";
    auto broken = testsupport::RunTolvex("--headless --max-seconds 1" + profile, home, assets);
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("scenes/Environment-1.json: line 1"), std::string::npos) << broken.err;
    auto unknown = testsupport::RunTolvex("--headless --max-seconds 1 --scene NoSuchScene" + profile, home);
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("NoSuchScene"), std::string::npos) << unknown.err;
    // The same profile still works after two failed starts.
    auto fine = testsupport::RunTolvex("--headless --max-seconds 1" + profile, home);
    EXPECT_EQ(fine.status, 0) << fine.err;
}

} // namespace
