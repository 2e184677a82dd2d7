#include "platform/physics/MeshRayGrid.h"

#include <algorithm>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace engine {

MeshRayGrid::MeshRayGrid(const CollisionMesh& mesh) {
    const int count = mesh.triangleCount();
    triangles_.resize(static_cast<std::size_t>(count));
    bounds_.resize(triangles_.size());
    std::vector<RayGrid::Footprint> footprints(triangles_.size());
    for (int t = 0; t < count; ++t) {
        Corners& c = triangles_[static_cast<std::size_t>(t)];
        for (int k = 0; k < 3; ++k) {
            const Vector3& p = mesh.vertices[mesh.indices[static_cast<std::size_t>(3 * t + k)]];
            c.v[k] = btVector3(p.x, p.y, p.z);
        }
        const float x0 = std::min({c.v[0].x(), c.v[1].x(), c.v[2].x()}), x1 = std::max({c.v[0].x(), c.v[1].x(), c.v[2].x()});
        const float z0 = std::min({c.v[0].z(), c.v[1].z(), c.v[2].z()}), z1 = std::max({c.v[0].z(), c.v[1].z(), c.v[2].z()});
        // Bullet takes a hit a hair outside a triangle's edges (a ten-thousandth of its size),
        // and the hit point carries rounding: the footprint is grown by more than both.
        const float y0 = std::min({c.v[0].y(), c.v[1].y(), c.v[2].y()}), y1 = std::max({c.v[0].y(), c.v[1].y(), c.v[2].y()});
        const float pad = 1e-3f + 2e-4f * std::max({x1 - x0, z1 - z0, y1 - y0});
        footprints[static_cast<std::size_t>(t)] = {x0 - pad, z0 - pad, x1 + pad, z1 + pad};
        bounds_[static_cast<std::size_t>(t)] = {{x0 - pad, y0 - pad, z0 - pad}, {x1 + pad, y1 + pad, z1 + pad}};
    }
    grid_.Build(footprints);
}

void MeshRayGrid::Raycast(btTriangleRaycastCallback& callback) const {
    const btVector3 d = callback.m_to - callback.m_from;
    const float origin[3] = {callback.m_from.x(), callback.m_from.y(), callback.m_from.z()};
    const float delta[3] = {d.x(), d.y(), d.z()};
    // Most triangles in a probe's cell lie beside it: the segment's box sorts them out.
    float lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(callback.m_from[i], callback.m_to[i]);
        hi[i] = std::max(callback.m_from[i], callback.m_to[i]);
    }
    grid_.Walk(origin, delta, std::min<float>(1, callback.m_hitFraction), [&](std::uint32_t t) {
        const Bounds& b = bounds_[t];
        if (b.lo[0] > hi[0] || b.hi[0] < lo[0] || b.lo[1] > hi[1] || b.hi[1] < lo[1] || b.lo[2] > hi[2] || b.hi[2] < lo[2])
            return std::min<float>(1, callback.m_hitFraction);
        btVector3 corners[3] = {triangles_[t].v[0], triangles_[t].v[1], triangles_[t].v[2]};
        callback.processTriangle(corners, 0, static_cast<int>(t));
        return std::min<float>(1, callback.m_hitFraction);
    });
}

} // namespace engine
