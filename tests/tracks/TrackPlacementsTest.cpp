// Where the circuit's marks go, on a small stadium whose two ends are long bends of one radius.
#include <gtest/gtest.h>

#include <cmath>

#include "tracks/TrackModel.h"

using namespace Tolvex::Tracks;
using engine::Vector3;

namespace {

constexpr float kBend = 60; // radius of both ends

// Two 400 m straights joined by half circles, clockwise, the line in the west straight.
TrackLayout Stadium() {
    TrackLayout layout;
    layout.name = "stadium";
    auto end = [&](float cx, float cz, float from) {
        for (int i = 0; i <= 12; ++i) {
            const float a = (from + 15.f * static_cast<float>(i)) * engine::Mathf::Deg2Rad;
            layout.nodes.push_back({cx - kBend * std::cos(a), cz + kBend * std::sin(a)});
        }
    };
    for (float z = 0; z < 200; z += 50) layout.nodes.push_back({0, z});
    end(kBend, 200, 0);
    for (float z = 150; z > -200; z -= 50) layout.nodes.push_back({2 * kBend, z});
    end(kBend, -200, 180);
    for (float z = -150; z < 0; z += 50) layout.nodes.push_back({0, z});
    return layout;
}

// The speed the zone box over distance `d` holds, if any.
bool Covered(const TrackModel& m, float d, float* target) {
    const float lap = m.LapLength();
    for (const BrakeZoneMark& z : m.placements.brakeZones)
        for (const BrakeBox& b : z.boxes)
            for (float shift : {0.f, lap})
                if (d + shift >= b.start && d + shift <= b.end) {
                    *target = b.targetSpeed;
                    return true;
                }
    return false;
}

} // namespace

// A zone holds the drivers' speed through the whole bend, not only into its slowest point:
// let go at the start of a bend of one radius, they pulled out at full throttle while the
// road still turned as hard, and ran wide into the wall.
TEST(TrackPlacementsTest, BrakeZoneHoldsThroughTheWholeBend) {
    const TrackModel m = BuildTrack(Stadium());
    ASSERT_FALSE(m.centreline.empty());
    const float carried = std::sqrt(kDriverEnvelope.lateralGrip * kBend) * 3.6f;
    int bendSamples = 0;
    for (const CentrelineSample& s : m.centreline.samples()) {
        // Well inside a bend, away from where it meets the straights.
        if (std::abs(s.curvature) < 0.9f / kBend) continue;
        ++bendSamples;
        float target = 0;
        ASSERT_TRUE(Covered(m, s.distance, &target)) << "no zone at " << s.distance;
        EXPECT_LE(target, carried + 1.f) << s.distance;
    }
    EXPECT_GT(bendSamples, 100);
}

// Each zone's boxes follow the road: a single box on the chord of a half circle would stand
// across the infield, where nothing needs braking.
TEST(TrackPlacementsTest, BrakeZoneBoxesStayOnTheirStretch) {
    const TrackModel m = BuildTrack(Stadium());
    ASSERT_EQ(m.placements.brakeZones.size(), 2u);
    for (const BrakeZoneMark& z : m.placements.brakeZones) {
        ASSERT_GE(z.boxes.size(), 2u);
        for (const BrakeBox& b : z.boxes) {
            float nearest = 1e9f;
            for (float d = b.start; d <= b.end; d += 1.f)
                nearest = std::min(nearest, glm::length(b.box.pose.position - m.centreline.At(d).position));
            EXPECT_LT(nearest, 0.5f * m.layout.roadWidth) << "box at " << b.start;
            EXPECT_GE(b.targetSpeed, z.targetSpeed);
        }
    }
}
