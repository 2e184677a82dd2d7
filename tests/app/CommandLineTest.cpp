/*
 * Checks what a user gets back from the command line: the help texts, the refusal of bad arguments
 * and the profile subcommands. Each run goes through RunTolvex with a TempDir as its home and is
 * judged by its exit status and captured text. Runs that share a TempDir also share the profile
 * kept there, so the order of set, get, list and reset inside a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/RunProgram.h"

using testsupport::RunTolvex;
using testsupport::TempDir;

namespace {

// Counts newline characters, so a message that lacks its final newline comes out one short.
int Lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST(CommandLine, HelpListsEveryOption) {
    TempDir home;
    auto r = RunTolvex("--help", home);
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--help", "--headless", "--scene", "--seed", "--profile", "--set", "--max-seconds",
                               "--report", "--player", "--input-script", "--ai-difficulty", "--screenshot",
                               "--frame-stats", "profile"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    auto p = RunTolvex("profile --help", home);
    for (const char* sub : {"list", "get", "set", "reset"}) EXPECT_NE(p.out.find(sub), std::string::npos) << sub;
}

TEST(CommandLine, BadInputSaysOneLineAndExitsWithTwo) {
    struct Case {
        const char* args;
        const char* mentions;
    };
    // Each row pairs arguments with a fragment the message has to contain, mostly the refused word
    // itself, so that the user can see what to correct.
    const Case cases[] = {
        {"--frobnicate", "--frobnicate"},
        {"--seed banana", "banana"},
        {"--max-seconds -3", "-3"},
        {"--set TotalCoins", "KEY=VALUE"},
        {"--player keyboard", "idle, ai or script:FILE"},
        {"--ai-difficulty Medium", "Medium"},
        {"--player script:a.json --input-script b.json", "use one"},
        {"--headless --set NoSuchKey=1", "NoSuchKey"},
        {"--headless --set TotalCoins=lots", "lots"},
        {"--headless --set SoundVolume=loud", "loud"},
        {"profile get NoSuchKey", "NoSuchKey"},
        {"profile set TotalGems 1.5", "1.5"},
        {"profile frob", "frob"},
    };
    for (const Case& c : cases) {
        // A new home for each row keeps one row's run from leaving a profile behind for the next.
        TempDir home;
        auto r = RunTolvex(c.args, home);
        // Status 2 stands for refused input; a scene that cannot be loaded ends with 1 instead, as
        // the scene command test expects.
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(Lines(r.err), 1) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.args << ": " << r.err;
    }
}

TEST(CommandLine, ProfileCommandsReadDefaultsAndTypeValues) {
    TempDir home;
    // The single quotes keep the path one argument even when it contains spaces.
    const std::string profile = "--profile '" + (home / "p.db") + "' ";
    EXPECT_EQ(RunTolvex(profile + "profile get TotalNos", home).out, "2\n");
    EXPECT_EQ(RunTolvex(profile + "profile get SoundVolume", home).out, "0.75\n");
    EXPECT_EQ(RunTolvex(profile + "profile get IsEnoughFuel3", home).out, "4\n");
    EXPECT_EQ(RunTolvex(profile + "profile set TotalCoins 1500", home).status, 0);
    EXPECT_EQ(RunTolvex(profile + "profile set Race_Type TimeTrial", home).status, 0);
    // A separate run reads the value, so it must have reached the profile file and not just the
    // memory of the run that set it.
    EXPECT_EQ(RunTolvex(profile + "profile get TotalCoins", home).out, "1500\n");
    auto list = RunTolvex(profile + "profile list", home);
    EXPECT_NE(list.out.find("Race_Type\tstring\tTimeTrial"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("TotalCoins\tint\t1500"), std::string::npos) << list.out;
    EXPECT_EQ(RunTolvex(profile + "profile reset", home).status, 0);
    EXPECT_EQ(RunTolvex(profile + "profile get TotalCoins", home).out, "0\n");
    // The list shows stored keys only: after the reset it is empty, although get still answers
    // with the default 0.
    EXPECT_EQ(RunTolvex(profile + "profile list", home).out, "");
}

TEST(CommandLine, DefaultProfileLivesInTheUsersDataFolder) {
    TempDir home;
    EXPECT_EQ(RunTolvex("profile set TotalGems 7", home).status, 0);
    EXPECT_TRUE(std::filesystem::exists(home / "data/tolvex/profile.db"));
    EXPECT_EQ(RunTolvex("profile get TotalGems", home).out, "7\n");
}

} // namespace
