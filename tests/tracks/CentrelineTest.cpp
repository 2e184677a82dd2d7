/*
 * Checks the centre line that Centreline::FromLayout makes from a layout's nodes: closure,
 * spacing, curvature, banking, width and lookup by distance. Circle supplies nodes whose true
 * length and curvature are known, so samples can be held against exact figures within small
 * tolerances. Other tests feed in lists that are hard on a spline, with very uneven gaps or too
 * few distinct points.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tracks/Centreline.h"
#include "tracks/TrackAnalysis.h"

using namespace Tolvex::Tracks;

namespace {

// Nodes on a circle, clockwise seen from above (+z up the page, +x right), so every corner
// is a right-hander.
TrackLayout Circle(float radius, int nodes, float banking = 0) {
    TrackLayout layout;
    layout.name = "circle";
    for (int i = 0; i < nodes; ++i) {
        // Node 0 is at the origin and the centre at x = radius; with radius 100, a quarter of the
        // way round is x = 100, z = 100.
        const float a = 2 * engine::Mathf::PI * static_cast<float>(i) / static_cast<float>(nodes);
        layout.nodes.push_back({radius * (1 - std::cos(a)), radius * std::sin(a), 0, banking, 0});
    }
    return layout;
}

} // namespace

TEST(CentrelineTest, CircleIsClosedEvenlySampledAndTurnsRight) {
    const Centreline line = Centreline::FromLayout(Circle(100, 12, 6));
    ASSERT_FALSE(line.empty());
    EXPECT_NEAR(line.length(), 2 * engine::Mathf::PI * 100, 2 * engine::Mathf::PI * 100 * 0.005);
    EXPECT_NEAR(line.spacing(), 2.f, 0.05f);
    const auto& s = line.samples();
    for (size_t k = 0; k < s.size(); ++k) {
        // The index wraps, so the gap from the last sample back to the first is held to the same
        // spacing as the others.
        const auto& next = s[(k + 1) % s.size()];
        EXPECT_NEAR(glm::length(next.position - s[k].position), line.spacing(), 0.02f) << k;
        // Curvature is one over the radius, 1 / 100 here, and positive for a right-hander.
        EXPECT_NEAR(s[k].curvature, 0.01f, 0.0015f) << k;
        EXPECT_NEAR(glm::length(s[k].position - engine::Vector3(100, 0, 0)), 100.f, 1.f) << k;
        // Banked into a right-hander: the right (inside) edge is the low one.
        EXPECT_NEAR(s[k].banking, 6.f, 0.01f);
        EXPECT_LT(Centreline::Offset(s[k], 6).y, Centreline::Offset(s[k], -6).y);
        EXPECT_GT(s[k].up.y, 0.99f);
    }
    EXPECT_FLOAT_EQ(line.nodeDistances()[0], 0);
    EXPECT_EQ(line.nodeDistances().size(), 12u);
}

TEST(CentrelineTest, StartsAtNodeZeroHeadingToNodeOne) {
    const TrackLayout layout = Circle(50, 8);
    const Centreline line = Centreline::FromLayout(layout);
    const auto& first = line.samples().front();
    EXPECT_NEAR(first.position.x, layout.nodes[0].x, 1e-3f);
    EXPECT_NEAR(first.position.z, layout.nodes[0].z, 1e-3f);
    EXPECT_GT(first.tangent.z, 0.99f); // node 1 lies ahead along +z
    // Lookup wraps both ways: the full length is the start again, and -1 is one metre before it.
    EXPECT_NEAR(line.At(line.length()).position.z, first.position.z, 1e-3f);
    EXPECT_NEAR(line.At(-1).distance, line.length() - 1, 1e-3f);
}

TEST(CentrelineTest, UnevenNodesDoNotLoop) {
    // A long straight ends in a node cluster: the uniform spline would overshoot and loop here.
    TrackLayout layout;
    layout.name = "uneven";
    layout.nodes = {{0, 0}, {0, 300}, {2, 305}, {10, 308}, {200, 308}, {200, 0}};
    const Centreline line = Centreline::FromLayout(layout);
    // Below 0.5 means that no bend is tighter than a 2 m radius, which a small loop at the cluster
    // would be.
    for (const auto& s : line.samples()) EXPECT_LT(std::abs(s.curvature), 1.f / 2.f) << s.distance;
}

TEST(CentrelineTest, TooFewDistinctNodesGiveNoLine) {
    TrackLayout layout;
    layout.name = "degenerate";
    // Four nodes but only two distinct places; the analysis must also accept the empty line that
    // results.
    layout.nodes = {{0, 0}, {10, 0}, {10, 0}, {0, 0}};
    EXPECT_TRUE(Centreline::FromLayout(layout).empty());
    const TrackAnalysis analysis = TrackAnalysis::Of(Centreline::FromLayout(layout));
    EXPECT_TRUE(analysis.corners.empty());
}

TEST(CentrelineTest, WidthFollowsNodes) {
    TrackLayout layout = Circle(80, 8);
    layout.roadWidth = 12;
    // Node 4 is half a lap from node 0, so the widening must reach 20 there and be gone again at
    // the start.
    layout.nodes[4].width = 20;
    const Centreline line = Centreline::FromLayout(layout);
    EXPECT_NEAR(line.At(0).width, 12, 1e-3f);
    EXPECT_NEAR(line.At(line.nodeDistances()[4]).width, 20, 0.05f);
}
