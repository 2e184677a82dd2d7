// The ten circuits of the game, built from their layout files as a race scene builds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "tracks/SampleIndex.h"
#include "tracks/TrackLayoutFile.h"
#include "tracks/TrackModel.h"

using namespace Tolvex::Tracks;
using engine::Vector3;

namespace {

const TrackModel& Circuit(int number) {
    static std::map<int, TrackModel> built;
    auto it = built.find(number);
    if (it == built.end()) {
        std::string error;
        const std::string name = "Environment-" + std::to_string(number);
        const auto layout = LoadTrackLayout(TrackLayoutPath(TOLVEX_ASSETS_DIR, name), error);
        EXPECT_TRUE(layout) << error;
        it = built.emplace(number, layout ? BuildTrack(*layout) : TrackModel{}).first;
    }
    return it->second;
}

// Lateral distance of a point from the centre line, and the sample nearest to it.
float OffCentre(const SampleIndex& index, const Centreline& line, const Vector3& p, int* nearest = nullptr) {
    const int k = index.Nearest(p.x, p.z, 200.f);
    if (nearest) *nearest = k;
    if (k < 0) return 1e9f;
    const CentrelineSample& s = line.samples()[k];
    return std::abs(glm::dot(p - s.position, s.right));
}

float Heading(const engine::Quaternion& q) {
    const Vector3 f = q * Vector3(0, 0, 1);
    return std::atan2(f.x, f.z) * engine::Mathf::Rad2Deg;
}

float HeadingOf(const Vector3& v) { return std::atan2(v.x, v.z) * engine::Mathf::Rad2Deg; }

} // namespace

class CircuitsTest : public ::testing::TestWithParam<int> {};

TEST_P(CircuitsTest, IsSoundAndInRange) {
    const TrackModel& m = Circuit(GetParam());
    ASSERT_FALSE(m.centreline.empty());
    EXPECT_EQ(m.layout.name, "Environment-" + std::to_string(GetParam()));
    const auto problems = FindProblems(m);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_GE(m.LapLength(), 1150.f);
    EXPECT_LE(m.LapLength(), 4100.f);
}

TEST_P(CircuitsTest, RouteIsClosedOnTheRoadAndStartsAtTheLine) {
    const TrackModel& m = Circuit(GetParam());
    const SampleIndex index(m.centreline);
    const auto& nodes = m.placements.routeNodes;
    ASSERT_GE(nodes.size(), 20u);
    EXPECT_FLOAT_EQ(nodes.front().distance, 0);
    EXPECT_NEAR(glm::length(nodes.front().position - m.placements.finishLine.pose.position), 0, 0.01f);
    for (size_t i = 0; i < nodes.size(); ++i) {
        int k = -1;
        EXPECT_LT(OffCentre(index, m.centreline, nodes[i].position, &k), 0.5f) << i;
        if (i > 0) {
            EXPECT_GT(nodes[i].distance, nodes[i - 1].distance) << i;
            // A stuck driver goes back to a node behind it: never far behind.
            EXPECT_LE(nodes[i].distance - nodes[i - 1].distance, 21.f) << i;
        }
    }
    // The last node sits before the line, far enough that it is passed before the lap counts.
    EXPECT_GT(m.LapLength() - nodes.back().distance, 5.f);
    EXPECT_LT(m.LapLength() - nodes.back().distance, 45.f);
}

// Every slot on the road facing along it, in starting order, and no two cars on top of each other.
void ExpectGridOnTheRoad(const TrackModel& m) {
    const SampleIndex index(m.centreline);
    const auto& grid = m.placements.gridSlots;
    for (size_t i = 0; i < grid.size(); ++i) {
        int k = -1;
        const float off = OffCentre(index, m.centreline, grid[i].position, &k);
        ASSERT_GE(k, 0);
        const CentrelineSample& s = m.centreline.samples()[k];
        EXPECT_LT(off, 0.5f * s.width - 1.5f) << "slot " << i;
        EXPECT_LT(std::abs(engine::Mathf::DeltaAngle(Heading(grid[i].rotation), HeadingOf(s.tangent))), 3.f) << i;
        EXPECT_GT(grid[i].position.y, s.position.y - 0.6f);
        // Slot order is the starting order: each one further back than the one before.
        const float behind = m.LapLength() - grid[i].distance;
        EXPECT_GT(behind, 0) << i;
        if (i > 0) {
            EXPECT_GT(behind, m.LapLength() - grid[i - 1].distance) << i;
        }
    }
    for (size_t i = 0; i < grid.size(); ++i)
        for (size_t j = i + 1; j < grid.size(); ++j)
            EXPECT_GT(glm::length(grid[i].position - grid[j].position), 4.f) << i << " " << j;
}

TEST_P(CircuitsTest, GridSlotsSitOnTheRoadBehindTheLineFacingAlongIt) {
    const TrackModel& m = Circuit(GetParam());
    ASSERT_GE(m.placements.gridSlots.size(), 10u);
    ExpectGridOnTheRoad(m);
}

// A field bigger than the drawn grid gets slots further down the road, round the corners
// behind the start straight, and the circuit is no less sound for it.
TEST_P(CircuitsTest, AFieldOfAHundredGetsSlotsDownTheRoad) {
    std::string error;
    auto layout = LoadTrackLayout(TrackLayoutPath(TOLVEX_ASSETS_DIR, "Environment-" + std::to_string(GetParam())), error);
    ASSERT_TRUE(layout) << error;
    layout->fieldSize = 250;
    const TrackModel m = BuildTrack(*layout);
    ASSERT_EQ(m.placements.gridSlots.size(), static_cast<size_t>(kMaxGridSlots));
    ExpectGridOnTheRoad(m);
    const auto problems = FindProblems(m);
    EXPECT_TRUE(problems.empty()) << problems.front();
    // The drawn slots stay where they were.
    const auto& drawn = Circuit(GetParam()).placements.gridSlots;
    for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(m.placements.gridSlots[i].position, drawn[i].position) << i;
}

TEST_P(CircuitsTest, RaceMarksCoverTheLap) {
    const TrackModel& m = Circuit(GetParam());
    const TrackPlacements& p = m.placements;
    const float lap = m.LapLength();

    // Respawn points every fifty metres or so, the first just past the line.
    ASSERT_GE(p.respawnPoints.size(), 4u);
    EXPECT_LT(p.respawnPoints.front().pose.distance, 20.f);
    for (size_t i = 1; i < p.respawnPoints.size(); ++i)
        EXPECT_LT(p.respawnPoints[i].pose.distance - p.respawnPoints[i - 1].pose.distance, 60.f);

    // Both kinds of checkpoint; the first time checkpoint within reach of the 10 s start budget.
    int timed = 0, traps = 0;
    float firstTimed = lap;
    for (const CheckpointMark& c : p.checkpoints) {
        if (c.kind == CheckpointKind::TimeCheckpoint) {
            ++timed;
            firstTimed = std::min(firstTimed, c.box.pose.distance);
            EXPECT_GE(c.timeToAdd, 5.f);
        } else {
            ++traps;
        }
    }
    EXPECT_GE(timed, 3);
    EXPECT_GE(traps, 1);
    EXPECT_LE(firstTimed, 120.f);

    // Brake zones slow the car for the corner they lead into.
    ASSERT_FALSE(p.brakeZones.empty());
    for (const BrakeZoneMark& z : p.brakeZones) {
        EXPECT_LT(z.start, z.end);
        const float vIn = m.analysis.speed[m.centreline.IndexAt(z.start)] * 3.6f;
        EXPECT_LT(z.targetSpeed, vIn - 10.f);
        EXPECT_GE(z.targetSpeed, 20.f);
    }

    // Pickups stand where the pickup generator places them: every 5th entry, at most 100.
    ASSERT_GE(p.nitroRoute.size(), 16u);
    EXPECT_LE(p.nitroRoute.size(), 101u + kNitroPickupSpacing);
    EXPECT_EQ((p.nitroRoute.size() - 1) % kNitroPickupSpacing, 0u);
    for (size_t i = kNitroPickupSpacing; i < p.nitroRoute.size(); i += kNitroPickupSpacing) {
        const float d = p.nitroRoute[i].distance;
        EXPECT_GT(d, 40.f);
        EXPECT_LT(d, lap - 80.f); // never on the grid
    }
    EXPECT_FALSE(p.cameraSpots.empty());
}

TEST_P(CircuitsTest, TracksideThingsStayOutsideTheBarriers) {
    const TrackModel& m = Circuit(GetParam());
    const SampleIndex index(m.centreline);
    const float reach = 0.5f * m.layout.roadWidth + m.layout.runoff + m.layout.barrierThickness;
    for (const Pose& cam : m.placements.cameraSpots) {
        EXPECT_GT(OffCentre(index, m.centreline, cam.position), reach + 4.f);
        const Vector3 look = cam.rotation * Vector3(0, 0, 1);
        EXPECT_LT(look.y, 0.f); // looking down at the road
    }
    for (const PropSpot& prop : m.placements.props) EXPECT_GT(OffCentre(index, m.centreline, prop.position), reach + 4.f);
    // Camera spots close enough that the replay always has one in view.
    for (const CentrelineSample& s : m.centreline.samples()) {
        float nearest = 1e9f;
        for (const Pose& cam : m.placements.cameraSpots) nearest = std::min(nearest, glm::length(cam.position - s.position));
        EXPECT_LT(nearest, 150.f) << s.distance;
    }
}

TEST_P(CircuitsTest, BarriersAndGroundHoldTheCarsIn) {
    const TrackModel& m = Circuit(GetParam());
    const TrackSurfaces& sf = m.surfaces;
    // The boxes cover each side: their lengths add up to at least the side's own length.
    for (Side side : {Side::Left, Side::Right}) {
        const auto& face = side == Side::Left ? sf.leftBarrier : sf.rightBarrier;
        float wall = 0, boxes = 0;
        for (size_t k = 0; k < face.size(); ++k) wall += glm::length(face[(k + 1) % face.size()] - face[k]);
        for (const BarrierBox& b : sf.barriers)
            if (b.side == side) boxes += b.size.z;
        EXPECT_GE(boxes, wall * 0.999f);
        EXPECT_LT(boxes, wall * 1.2f);
    }
    // The land never rises through the verge, so nothing floats and nothing is buried.
    for (size_t k = 0; k < m.centreline.samples().size(); ++k) {
        for (const Vector3& p : {sf.leftBarrier[k], sf.rightBarrier[k], sf.leftEdge[k], sf.rightEdge[k]})
            EXPECT_LE(m.ground.HeightAt(p.x, p.z), p.y + 0.01f) << k;
    }
    EXPECT_EQ(sf.road.TriangleCount(), 2 * m.centreline.samples().size());
    for (const Vector3& n : sf.road.normals) EXPECT_GT(n.y, 0.95f);
}

INSTANTIATE_TEST_SUITE_P(Environments, CircuitsTest, ::testing::Range(1, 11),
                         [](const auto& info) { return "Environment" + std::to_string(info.param); });

TEST(CircuitsSetTest, TenDistinctCircuitsWithHillsAndBanking) {
    std::set<std::tuple<size_t, int, int, int>> mixes;
    int hilly = 0;
    float shortest = 1e9f, longest = 0;
    for (int i = 1; i <= 10; ++i) {
        const TrackModel& m = Circuit(i);
        mixes.insert({m.analysis.corners.size(), m.analysis.HairpinCount(), m.analysis.ChicaneCount(), m.analysis.SweeperCount()});
        if (m.ElevationRange() > 5.f && m.MaxBanking() > 3.f && m.ground.kind == GroundKind::HeightField) ++hilly;
        shortest = std::min(shortest, m.LapLength());
        longest = std::max(longest, m.LapLength());
    }
    EXPECT_EQ(mixes.size(), 10u);
    EXPECT_GE(hilly, 3);
    EXPECT_LT(shortest, 1400.f);
    EXPECT_GT(longest, 3800.f);
}
