#pragma once
// The triangles of a static mesh collider on a grid over the ground plane, for ray casts. A
// track is a few large meshes that every wheel probe and every driver's sensor looks at many
// times a step; a probe meets one cell of each and the few triangles in it. Each triangle's
// plane is worked out once, and the crossing test repeats Bullet's own ray-triangle routine
// operation for operation, so a hit is the same to the last bit as a cast through Bullet's
// mesh shape.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <LinearMath/btVector3.h>

#include "platform/physics/CollisionMesh.h"
#include "platform/physics/RayGrid.h"

namespace engine {

class MeshRayGrid {
public:
    explicit MeshRayGrid(const CollisionMesh& mesh);

    // Tests every triangle the segment from -> to (in the mesh's frame) may cross, the nearest
    // cells first, against hits nearer than `fraction`. Each hit is handed to
    // report(normal, fraction, triangle), which returns the fraction later hits must beat (the
    // same one to collect them all). Normals face the segment's start. Returns the last
    // fraction.
    template <class Report>
    float Raycast(const btVector3& from, const btVector3& to, float fraction, Report&& report) const;

private:
    struct Triangle {
        btVector3 v0, v1, v2;
        btVector3 normal;    // (v1 - v0) x (v2 - v0), not unit
        btScalar offset;     // v0 . normal
        btScalar tolerance;  // how far outside an edge still counts, scaled to the triangle
    };
    struct Bounds {
        float lo[3], hi[3];
    };
    std::vector<Triangle> triangles_;
    std::vector<Bounds> bounds_; // grown as the footprints are
    RayGrid grid_;
};

template <class Report>
float MeshRayGrid::Raycast(const btVector3& from, const btVector3& to, float fraction, Report&& report) const {
    const btVector3 d = to - from;
    const float origin[3] = {from.x(), from.y(), from.z()};
    const float delta[3] = {d.x(), d.y(), d.z()};
    // Most triangles in a probe's cell lie beside it: the segment's box sorts them out.
    float lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(from[i], to[i]);
        hi[i] = std::max(from[i], to[i]);
    }
    grid_.Walk(origin, delta, std::min<float>(1, fraction), [&](std::uint32_t t) {
        const Bounds& b = bounds_[t];
        if (b.lo[0] > hi[0] || b.hi[0] < lo[0] || b.lo[1] > hi[1] || b.hi[1] < lo[1] || b.lo[2] > hi[2] || b.hi[2] < lo[2])
            return std::min<float>(1, fraction);
        const Triangle& tri = triangles_[t];
        btScalar above = tri.normal.dot(from);
        above -= tri.offset;
        btScalar below = tri.normal.dot(to);
        below -= tri.offset;
        if (above * below >= btScalar(0)) return std::min<float>(1, fraction);
        const btScalar distance = above / (above - below);
        if (!(distance < fraction)) return std::min<float>(1, fraction);
        btVector3 point;
        point.setInterpolate3(from, to, distance);
        const btVector3 v0p = tri.v0 - point, v1p = tri.v1 - point;
        if (!(v0p.cross(v1p).dot(tri.normal) >= tri.tolerance)) return std::min<float>(1, fraction);
        const btVector3 v2p = tri.v2 - point;
        if (!(v1p.cross(v2p).dot(tri.normal) >= tri.tolerance)) return std::min<float>(1, fraction);
        if (!(v2p.cross(v0p).dot(tri.normal) >= tri.tolerance)) return std::min<float>(1, fraction);
        btVector3 n = tri.normal;
        n.normalize();
        fraction = report(above <= btScalar(0) ? -n : n, distance, static_cast<int>(t));
        return std::min<float>(1, fraction);
    });
    return fraction;
}

} // namespace engine
