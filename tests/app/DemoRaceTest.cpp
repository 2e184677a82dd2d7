// `tolvex` on a machine without a display: one line saying so, a demo race of computer drivers,
// its result as a table, and the player's own profile left exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/RunProgram.h"

namespace {

TEST(DemoRace, WithoutADisplayAComputerRaceRunsAndLeavesTheProfileAlone) {
    testsupport::TempDir home;
    auto r = testsupport::RunTolvex("--seed 5", home);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("No display found", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("Environment-1: Circuit, 1 lap, 6 racers"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(you, driven by the computer)"), std::string::npos) << r.out;
    const auto rows = std::count(r.out.begin(), r.out.end(), '\n');
    EXPECT_EQ(rows, 1 + 1 + 1 + 6) << r.out;
    EXPECT_EQ(testsupport::RunTolvex("profile list", home).out, "");
}

} // namespace
