/*
 * Builds a closed ring road with walls as one triangle mesh, plus a loop of waypoints along its
 * middle. Ring is the single mapping from angle, sideways offset and lift to a point, so road,
 * walls, waypoints and RingTrack's own queries agree on one surface. The result keeps a copy of
 * the plan so that those queries still work after building.
 */
#include "support/TestTrack.h"

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/physics/MeshCollider.h"

using namespace engine;

namespace testsupport {

namespace {

// Six waves a lap, swinging by swell to either side of zero: at 15 degrees the sine is 1, so the
// default road is 0.4 up.
float Height(const RingTrackSpec& s, float angle) { return s.swell * std::sin(6 * angle); }

Vector3 Ring(const RingTrackSpec& s, float angle, float offset, float lift) {
    const float r = s.radius + offset;
    return Vector3(r * std::cos(angle), Height(s, angle) + lift, r * std::sin(angle));
}

} // namespace

Vector3 RingTrack::PointAt(float angle, float offset) const { return Ring(plan, angle, offset, 0); }

Quaternion RingTrack::HeadingAt(float angle) const {
    // The chord to a point 0.01 radians on, about 2.5 m at radius 250, approximates the tangent
    // and takes in the slope of the swell.
    const Vector3 ahead = Ring(plan, angle + 0.01f, 0, 0) - Ring(plan, angle, 0, 0);
    return Quat::LookRotation(Vec::Normalized(ahead));
}

RingTrack BuildRingTrack(World& world, const RingTrackSpec& plan) {
    RingTrack result;
    result.plan = plan;
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> indices;
    const int across = plan.lanes + 1;
    const float step = 2 * Mathf::PI / static_cast<float>(plan.segments);
    for (int i = 0; i < plan.segments; ++i)
        for (int j = 0; j < across; ++j)
            vertices.push_back(Ring(plan, i * step, -0.5f * plan.width + plan.width * j / plan.lanes, 0));
    // The modulo joins the last segment to the first row, closing the ring without duplicate
    // vertices.
    auto at = [&](int i, int j) { return static_cast<std::uint32_t>((i % plan.segments) * across + j); };
    for (int i = 0; i < plan.segments; ++i)
        for (int j = 0; j < plan.lanes; ++j) {
            // Both triangles of a cell wind so that their right-hand normals point up.
            indices.insert(indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            indices.insert(indices.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    // Walls: a row of top vertices above each edge of the road.
    const auto wallBase = static_cast<std::uint32_t>(vertices.size());
    for (int i = 0; i < plan.segments; ++i) {
        vertices.push_back(Ring(plan, i * step, -0.5f * plan.width, 1.2f));
        vertices.push_back(Ring(plan, i * step, 0.5f * plan.width, 1.2f));
    }
    auto top = [&](int i, int side) { return wallBase + static_cast<std::uint32_t>((i % plan.segments) * 2 + side); };
    for (int i = 0; i < plan.segments; ++i) {
        // Walls reuse the road's edge vertices as their foot, and both sides wind so that their
        // normals face the road.
        indices.insert(indices.end(), {at(i, 0), top(i, 0), top(i + 1, 0), at(i, 0), top(i + 1, 0), at(i + 1, 0)});
        indices.insert(indices.end(), {at(i, plan.lanes), at(i + 1, plan.lanes), top(i + 1, 1), at(i, plan.lanes),
                                       top(i + 1, 1), top(i, 1)});
    }
    // Must be counted before the indices are moved into the collider; the default plan gives 1200
    // * (20 * 2 + 4) = 52800.
    result.triangles = static_cast<int>(indices.size() / 3);

    GameObject& track = world.CreateGameObject("Track");
    track.AddComponent<MeshCollider>().SetMesh(std::move(vertices), std::move(indices));
    result.track = &track;

    GameObject& route = world.CreateGameObject("Route");
    for (int k = 0; k < plan.waypoints; ++k) {
        const float angle = 2 * Mathf::PI * k / plan.waypoints;
        world.CreateGameObject("Waypoint" + std::to_string(k), &route.transform()).transform().SetPosition(result.PointAt(angle));
    }
    result.route = &route.AddComponent<AIWaypointsContainer>();
    return result;
}

} // namespace testsupport
