#pragma once
// A closed test circuit: a ring road of triangles with a low wall on each side and a gentle
// swell, and the waypoint loop along its middle for the package's AI cars.
#include "platform/carpackage/AIWaypointsContainer.h"
#include "platform/core/World.h"

namespace testsupport {

struct RingTrackSpec {
    float radius = 250;  // of the middle line, metres
    float width = 16;
    int segments = 1200; // around the ring
    int lanes = 20;      // cells across the road
    float swell = 0.4f;  // height of the road's waves, metres
    int waypoints = 72;
};

struct RingTrack {
    engine::GameObject* track = nullptr;
    engine::AIWaypointsContainer* route = nullptr;
    int triangles = 0;
    // A point of the middle line at `angle` radians, `offset` metres outward, on the road.
    engine::Vector3 PointAt(float angle, float offset = 0) const;
    // Facing along the road (counter-clockwise seen from above) at `angle`.
    engine::Quaternion HeadingAt(float angle) const;
    RingTrackSpec plan;
};

RingTrack BuildRingTrack(engine::World& world, const RingTrackSpec& plan = {});

} // namespace testsupport
