#include <gtest/gtest.h>

#include <cmath>

#include "tracks/TrackModel.h"

using namespace Tolvex::Tracks;

namespace {

bool Mentions(const std::vector<std::string>& problems, const std::string& text) {
    for (const std::string& p : problems)
        if (p.find(text) != std::string::npos) return true;
    return false;
}

// A rounded rectangle, clockwise, with the line in the middle of the west side.
TrackLayout Rectangle(float width, float height, float corner) {
    TrackLayout layout;
    layout.name = "rect";
    const float w = width, h = height, r = corner;
    auto arc = [&](float cx, float cz, float from) {
        for (int i = 0; i <= 3; ++i) {
            const float a = (from + 30.f * static_cast<float>(i)) * engine::Mathf::Deg2Rad;
            layout.nodes.push_back({cx + r * std::sin(a), cz + r * std::cos(a)});
        }
    };
    layout.nodes.push_back({0, 0});
    layout.nodes.push_back({0, h / 2 - r});
    arc(r, h / 2 - r, -90);
    layout.nodes.push_back({w - r, h / 2});
    arc(w - r, h / 2 - r, 0);
    layout.nodes.push_back({w, -h / 2 + r});
    arc(w - r, -h / 2 + r, 90);
    layout.nodes.push_back({r, -h / 2});
    arc(r, -h / 2 + r, 180);
    layout.nodes.push_back({0, -h / 2 + r});
    return layout;
}

} // namespace

TEST(TrackProblemsTest, SoundLayoutHasNone) {
    const auto problems = FindProblems(BuildTrack(Rectangle(300, 500, 40)));
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(TrackProblemsTest, FindsEachFault) {
    // A figure of eight crosses itself at the origin.
    TrackLayout eight;
    eight.name = "eight";
    for (int i = 0; i < 24; ++i) {
        const float t = 2 * engine::Mathf::PI * static_cast<float>(i) / 24.f;
        eight.nodes.push_back({250 * std::sin(t), 120 * std::sin(2 * t)});
    }
    EXPECT_TRUE(Mentions(FindProblems(BuildTrack(eight)), "crosses itself"));

    // Two long sides only 18 m apart: their barriers would overlap.
    EXPECT_TRUE(Mentions(FindProblems(BuildTrack(Rectangle(18, 600, 9))), "too close together"));

    // Corners of 8 m radius fold the inside barrier over itself.
    EXPECT_TRUE(Mentions(FindProblems(BuildTrack(Rectangle(300, 500, 8))), "tighter than its barriers allow"));

    // The line right after a corner leaves the grid in the bend.
    TrackLayout bent = Rectangle(300, 500, 40);
    std::rotate(bent.nodes.begin(), bent.nodes.begin() + 6, bent.nodes.end());
    EXPECT_TRUE(Mentions(FindProblems(BuildTrack(bent)), "grid behind the line"));

    TrackLayout tiny;
    tiny.name = "tiny";
    tiny.nodes = {{0, 0}, {0, 10}};
    EXPECT_TRUE(Mentions(FindProblems(BuildTrack(tiny)), "at least 3 distinct control nodes"));
}
