#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include <stb_image.h>

#include "support/RunProgram.h"

using testsupport::RunTolvex;
using testsupport::TempDir;

namespace {

struct Pixel {
    int r, g, b;
};

// The picture of a real race, taken as a player's window shows it: in a virtual X display when
// the machine has one, else on SDL's offscreen driver.
class RaceFrame : public ::testing::Test {
protected:
    static constexpr int kWidth = 1280, kHeight = 720;

    void SetUp() override {
        const std::string shot = home / "countdown.png";
        const bool xvfb = std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
        // The leak checker's exit-time scan can trip over the X driver's threads in a sanitizer
        // build; leaks are looked for by the in-process tests, so this run goes without it.
        const std::string display = xvfb ? "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 xvfb-run -a -s '-screen 0 1280x720x24'"
                                         : "SDL_VIDEODRIVER=offscreen";
        // Four and a half seconds in, the grid is counting down in front of the chase camera:
        // the car stands still, so the picture does not depend on how fast this machine runs.
        const auto r = RunTolvex("--scene Environment-1 --set Race_Type=Circuit --set Opponents_Count=8 --seed 3"
                                 " --screenshot '" + shot + "' --screenshot-at 4.5 --max-seconds 5",
                                 home, "SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR='" + home.path().string() + "' " + display);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        if (r.out.find("No game window") != std::string::npos) GTEST_SKIP() << "no GL context here";
        int n = 0;
        data_ = stbi_load(shot.c_str(), &width_, &height_, &n, 3);
        ASSERT_NE(data_, nullptr) << r.out << r.err;
        ASSERT_EQ(width_, kWidth);
        ASSERT_EQ(height_, kHeight);
    }
    void TearDown() override { stbi_image_free(data_); }

    Pixel At(int x, int y) const {
        const unsigned char* p = data_ + 3 * (y * width_ + x);
        return {p[0], p[1], p[2]};
    }
    // The share of the pixels of a box (pixels from the top left) that pass `test`.
    double Share(int x0, int y0, int x1, int y1, const std::function<bool(Pixel)>& test) const {
        int hits = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all) hits += test(At(x, y)) ? 1 : 0;
        return all ? static_cast<double>(hits) / all : 0.0;
    }

    TempDir home;
    unsigned char* data_ = nullptr;
    int width_ = 0, height_ = 0;
};

bool SkyBlue(Pixel p) { return p.b > 150 && p.b > p.r + 40 && p.b > p.g; }
bool RoadGrey(Pixel p) { return std::abs(p.r - p.g) < 14 && std::abs(p.g - p.b) < 14 && p.r > 35 && p.r < 120; }
bool Yellow(Pixel p) { return p.r > 150 && p.g > 120 && p.b < 90; }
bool White(Pixel p) { return p.r > 215 && p.g > 215 && p.b > 215; }

TEST_F(RaceFrame, SkyRoadCarAndHudAreWhereAPlayerLooks) {
    struct Region {
        const char* what;
        int x0, y0, x1, y1;
        bool (*test)(Pixel);
        double atLeast;
    } regions[] = {
        {"sky above the horizon, between the HUD panels", 340, 90, 920, 200, SkyBlue, 0.95},
        {"road below the car", 420, 560, 860, 700, RoadGrey, 0.9},
        // The player's car (the first racer car, painted yellow) in the middle, its lower body
        // around the tail lamps.
        {"the player's car ahead of the camera", 520, 370, 760, 445, Yellow, 0.5},
        {"the position readout, top left", 30, 30, 230, 90, White, 0.08},
        {"the speed readout, bottom right", 1080, 590, 1180, 630, White, 0.08},
    };
    for (const Region& r : regions)
        EXPECT_GE(Share(r.x0, r.y0, r.x1, r.y1, r.test), r.atLeast) << r.what;
    // Nothing but the countdown and the car is drawn in the middle of the sky band: the HUD
    // keeps to the edges.
    EXPECT_LT(Share(340, 90, 920, 200, White), 0.01);
}

} // namespace
