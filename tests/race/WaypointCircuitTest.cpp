#include <cstring>

#include <gtest/gtest.h>

#include "race/RaceTrack.h"

using engine::Vector3;
using Tolvex::WaypointCircuit;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class WaypointCircuitTest : public RaceTrack {};

// The square of side 10: the distance table, the lap length, and positions at and around the
// ends of the lap (both ends meet at node 0; distances outside the lap wrap).
TEST_F(WaypointCircuitTest, SquareTablesAndWrappedPositions) {
    WaypointCircuit& c = MakeRoute({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
    EXPECT_EQ(c.numPoints, 4);
    EXPECT_EQ(c.distances, (std::vector<float>{0, 10, 20, 30, 40}));
    ASSERT_EQ(c.points.size(), 5u);
    ExpectNear(c.points[4], c.points[0]);
    EXPECT_FLOAT_EQ(c.Length(), 40);

    struct Case {
        float dist;
        float same; // must land where this distance lands
    } cases[] = {{0, 40}, {40, 0}, {-5, 35}, {45, 5}, {-40, 0}, {85, 5}};
    for (auto [dist, same] : cases) {
        SCOPED_TRACE(dist);
        ExpectNear(c.GetRoutePosition(dist), c.GetRoutePosition(same));
    }
    ExpectNear(c.GetRoutePosition(0), {0, 0, 0});
    ExpectNear(c.GetRoutePosition(10), {10, 0, 0});

    // Half-way along the first side: on the spline between nodes 0 and 1, bowed outward a little
    // by the neighbouring corners.
    const Vector3 mid = c.GetRoutePosition(5);
    EXPECT_EQ(c.p1n, 0);
    EXPECT_EQ(c.p2n, 1);
    EXPECT_EQ(c.p0n, 3);
    EXPECT_EQ(c.p3n, 2);
    EXPECT_FLOAT_EQ(c.i, 0.5f);
    EXPECT_NEAR(mid.x, 5, 1e-4f);
    EXPECT_LT(mid.z, 0);
    EXPECT_GT(mid.z, -2);
    const Tolvex::RoutePoint p = c.GetRoutePoint(5);
    EXPECT_NEAR(p.direction.x, 1, 1e-3f);
    EXPECT_NEAR(engine::Vec::Magnitude(p.direction), 1, 1e-5f);
}

// A route of fewer than 2 nodes has no path; queries answer without touching tables that were
// never built, and a non-finite distance never turns into a NaN position.
TEST_F(WaypointCircuitTest, TooShortRouteAnswersSafely) {
    for (int n : {0, 1}) {
        SCOPED_TRACE(n);
        std::vector<Vector3> nodes;
        if (n == 1) nodes.push_back({3, 0, 4});
        WaypointCircuit& c = MakeRoute(nodes);
        EXPECT_FALSE(c.HasPath());
        EXPECT_EQ(c.numPoints, n);
        ExpectNear(c.GetRoutePosition(12), {0, 0, 0});
        ExpectNear(c.GetRoutePoint(-3).direction, {0, 0, 0});
    }
    WaypointCircuit& c = MakeRoute({{0, 0, 0}, {10, 0, 0}});
    EXPECT_TRUE(c.HasPath());
    ExpectNear(c.GetRoutePosition(std::numeric_limits<float>::quiet_NaN()), {0, 0, 0});
}

// A caller carrying its segment from call to call lands exactly where a fresh search lands,
// whether it creeps along, jumps ahead or back, wraps round the lap, or sits on a node, and
// on a route with a node doubled (a stretch of length 0).
TEST_F(WaypointCircuitTest, CarriedSegmentLandsWhereASearchDoes) {
    WaypointCircuit& c = MakeRoute({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {25, 0, 8}, {12, 0, 30}, {0, 0, 12}});
    int segment = 0, ahead = 3;
    const float steps[] = {0.3f, 0.3f, 10, 0, -0.2f, 45, -60, 7.1f, 0.05f, 200, -0.01f, 3};
    float dist = 0;
    for (int round = 0; round < 40; ++round)
        for (float step : steps) {
            dist += step;
            SCOPED_TRACE(dist);
            const Vector3 fresh = c.GetRoutePosition(dist);
            const int p1 = c.p1n, p2 = c.p2n;
            const Vector3 carried = c.GetRoutePosition(dist, &segment);
            EXPECT_EQ(std::memcmp(&fresh, &carried, sizeof fresh), 0);
            EXPECT_EQ(c.p1n, p1);
            EXPECT_EQ(c.p2n, p2);
            const Tolvex::RoutePoint a = c.GetRoutePoint(dist + 10), b = c.GetRoutePoint(dist + 10, &ahead);
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
        }
    for (float node : c.distances) {
        const Vector3 fresh = c.GetRoutePosition(node), carried = c.GetRoutePosition(node, &segment);
        EXPECT_EQ(std::memcmp(&fresh, &carried, sizeof fresh), 0) << node;
    }
}

// A peek answers as the look-up does, bit for bit, and leaves the last query's fields alone.
TEST_F(WaypointCircuitTest, PeekAnswersAsALookUpAndKeepsTheLastQuery) {
    WaypointCircuit& c = MakeRoute({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {25, 0, 8}, {12, 0, 30}, {0, 0, 12}});
    int looked = 0, peeked = 0;
    for (float dist = -3; dist < 2 * c.Length(); dist += 0.61f) {
        SCOPED_TRACE(dist);
        const Tolvex::RoutePoint a = c.GetRoutePoint(dist, &looked);
        const int p0 = c.p0n, p3 = c.p3n;
        const float share = c.i;
        const Vector3 last = c.P2;
        const Tolvex::RoutePoint b = c.PeekRoutePoint(dist, &peeked);
        const Vector3 at = c.PeekRoutePosition(dist + 7, &peeked);
        EXPECT_EQ(c.p0n, p0);
        EXPECT_EQ(c.p3n, p3);
        EXPECT_EQ(c.i, share);
        EXPECT_EQ(std::memcmp(&c.P2, &last, sizeof last), 0);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
        const Vector3 fresh = c.GetRoutePosition(dist + 7);
        EXPECT_EQ(std::memcmp(&at, &fresh, sizeof at), 0);
    }
}

// The heading is the curve's slope: it runs with the way to the point a little further on,
// round corners, across nodes and over a doubled node, and is always of unit length.
TEST_F(WaypointCircuitTest, HeadingFollowsTheRouteAhead) {
    WaypointCircuit& c = MakeRoute({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {25, 0, 8}, {12, 0, 30}, {0, 0, 12}});
    for (float dist = 0; dist < c.Length(); dist += 0.37f) {
        SCOPED_TRACE(dist);
        const Tolvex::RoutePoint p = c.GetRoutePoint(dist);
        const Vector3 ahead = engine::Vec::Normalized(c.GetRoutePosition(dist + 0.01f) - p.position);
        EXPECT_NEAR(engine::Vec::Magnitude(p.direction), 1, 1e-5f);
        EXPECT_GT(engine::Vec::Dot(p.direction, ahead), 0.99f);
    }
}

// A node that is gone leaves its entries unset instead of reading freed memory.
TEST_F(WaypointCircuitTest, MissingNodeLeavesEntriesUnset) {
    WaypointCircuit& c = MakeRoute({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
    c.waypointList.items[2].reset();
    c.CachePositionsAndDistances();
    EXPECT_EQ(c.distances[1], 0); // node 1 -> node 2 missing
    EXPECT_EQ(c.distances[2], 0);
    EXPECT_FLOAT_EQ(c.distances[3], 10); // the sum skipped the missing stretch
    const Vector3 p = c.GetRoutePosition(5);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
}

} // namespace
