/*
 * Runs the program with a window on SDL's offscreen driver, lets it take a screenshot and stop by
 * itself, then decodes the saved file to check its size. Without a GL context the test is skipped.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <stb_image.h>

#include "support/RunProgram.h"

using testsupport::RunTolvex;
using testsupport::TempDir;

namespace {

TEST(ScreenshotRun, AScriptedWindowedRunSavesItsPictureAndStops) {
    TempDir home;
    // The test does not create the shots folder, so the program has to.
    const std::string shot = home / "shots/start.png";
    const auto r = RunTolvex("--scene Start --screenshot '" + shot + "' --screenshot-at 0.1 --max-seconds 0.4", home,
                             "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR='" + home.path().string() + "'");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    if (r.out.find("No game window") != std::string::npos) GTEST_SKIP() << "no GL context here";
    int w = 0, h = 0, n = 0;
    // The 4 asks stb_image for four channels per pixel; n receives the number the file itself has.
    unsigned char* data = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr) << r.out << r.err;
    stbi_image_free(data);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    EXPECT_NE(r.err.find("Screenshot saved to " + shot), std::string::npos) << r.err;
}

} // namespace
