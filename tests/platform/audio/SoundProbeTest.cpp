/*
 * Runs a helper program in a separate process on a machine without sound hardware and checks its
 * exit code and both output streams, since a library may print straight to stderr, past the game's
 * log.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/RunProgram.h"

// What a player without a sound card sees: at most one information line, nothing from the
// sound libraries underneath.
TEST(SoundProbe, NoSoundCardGivesNoErrorLines) {
    std::error_code error;
    if (std::filesystem::exists("/dev/snd", error)) GTEST_SKIP() << "this machine has sound hardware";
    testsupport::TempDir dir;
    const std::string out = dir / "out.txt";
    const std::string err = dir / "err.txt";
    // Unsetting the audio driver variable leaves the choice to the program, even if the test run
    // itself has one set.
    const std::string cmd = "env -u SDL_AUDIODRIVER -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy '" +
                            std::string(TOLVEX_TEST_HELPERS_DIR) + "/sound_probe' '" TOLVEX_ASSETS_DIR "' >'" + out +
                            "' 2>'" + err + "' </dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_NE(testsupport::ReadWhole(out).find("driver "), std::string::npos);
    const std::string printed = testsupport::ReadWhole(err);
    EXPECT_TRUE(printed.empty() || printed == "[info] No sound device: the game runs silent\n") << printed;
}
