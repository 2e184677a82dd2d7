/*
 * Turns a mesh into per-triangle records and padded boxes, kept in mesh order so that one triangle
 * number indexes both arrays and the grid's entries. The constructor does the plane arithmetic up
 * front; the grid over the boxes' footprints waits until something first asks for it.
 */
#include "platform/physics/MeshRayGrid.h"

#include <algorithm>
#include <atomic>

namespace engine {

MeshRayGrid::MeshRayGrid(const CollisionMesh& mesh) {
    static std::atomic<std::uint64_t> made{0};
    // Counting up before the read makes the first serial 1, and the atomic keeps serials distinct
    // across threads.
    serial_ = ++made;
    const int count = mesh.triangleCount();
    triangles_.reserve(static_cast<std::size_t>(count));
    bounds_.reserve(static_cast<std::size_t>(count));
    for (int t = 0; t < count; ++t) {
        btVector3 v[3];
        for (int k = 0; k < 3; ++k) {
            const Vector3& p = mesh.vertices[mesh.indices[static_cast<std::size_t>(3 * t + k)]];
            v[k] = btVector3(p.x, p.y, p.z);
        }
        Triangle& c = triangles_.emplace_back();
        c.v0 = v[0];
        c.v1 = v[1];
        c.v2 = v[2];
        c.normal = (v[1] - v[0]).cross(v[2] - v[0]);
        c.offset = v[0].dot(c.normal);
        c.tolerance = c.normal.length2();
        // Negative, so a point slightly outside an edge still passes. With legs of 2 at a right
        // angle, the squared normal length is 16 and the tolerance -0.0016.
        c.tolerance *= btScalar(-0.0001);
        const float x0 = std::min({v[0].x(), v[1].x(), v[2].x()}), x1 = std::max({v[0].x(), v[1].x(), v[2].x()});
        const float z0 = std::min({v[0].z(), v[1].z(), v[2].z()}), z1 = std::max({v[0].z(), v[1].z(), v[2].z()});
        // Bullet takes a hit a hair outside a triangle's edges (a ten-thousandth of its size),
        // and the hit point carries rounding: the footprint is grown by more than both.
        const float y0 = std::min({v[0].y(), v[1].y(), v[2].y()}), y1 = std::max({v[0].y(), v[1].y(), v[2].y()});
        // A triangle whose longest side of the box is 10 gets 0.001 + 0.002 = 0.003.
        const float pad = 1e-3f + 2e-4f * std::max({x1 - x0, z1 - z0, y1 - y0});
        bounds_.push_back({{x0 - pad, y0 - pad, z0 - pad}, {x1 + pad, y1 + pad, z1 + pad}});
    }
}

const RayGrid& MeshRayGrid::grid() const {
    if (!gridBuilt_) {
        std::vector<RayGrid::Footprint> footprints;
        footprints.reserve(bounds_.size());
        for (const Bounds& b : bounds_) footprints.push_back(b.Footprint());
        grid_.Build(footprints);
        gridBuilt_ = true;
    }
    return grid_;
}

} // namespace engine
