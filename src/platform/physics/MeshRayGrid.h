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

// A segment as the grids walk it: its start and run, and the box around it.
struct RaySegment {
    RaySegment(const btVector3& from, const btVector3& to) {
        for (int i = 0; i < 3; ++i) {
            origin[i] = from[i];
            delta[i] = to[i] - from[i];
            lo[i] = std::min(from[i], to[i]);
            hi[i] = std::max(from[i], to[i]);
        }
    }
    float origin[3], delta[3], lo[3], hi[3];
};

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

    // The triangle's box, grown a little (see the constructor). Most triangles near a segment
    // lie beside it: the segment's own box sorts them out.
    struct Bounds {
        float lo[3], hi[3];
        RayGrid::Footprint Footprint() const { return {lo[0], lo[2], hi[0], hi[2]}; }
        bool Meets(const float segmentLo[3], const float segmentHi[3]) const {
            return !(lo[0] > segmentHi[0] || hi[0] < segmentLo[0] || lo[1] > segmentHi[1] || hi[1] < segmentLo[1] ||
                     lo[2] > segmentHi[2] || hi[2] < segmentLo[2]);
        }
    };
    std::uint32_t triangleCount() const { return static_cast<std::uint32_t>(triangles_.size()); }
    // Unique to this grid in the run, even where a later grid takes its memory.
    std::uint64_t serial() const { return serial_; }
    const Bounds& bounds(std::uint32_t t) const { return bounds_[t]; }

    // One triangle whose box meets the segment's against the segment from -> to, for hits
    // nearer than `fraction`: the distance along the segment and the normal facing its start.
    bool Cross(std::uint32_t t, const btVector3& from, const btVector3& to, btScalar fraction, btScalar& distance,
               btVector3& normal) const;

    // A triangle as Cross tests it.
    struct Triangle {
        btVector3 v0, v1, v2;
        btVector3 normal;    // (v1 - v0) x (v2 - v0), not unit
        btScalar offset;     // v0 . normal
        btScalar tolerance;  // how far outside an edge still counts, scaled to the triangle
    };
    const Triangle& triangle(std::uint32_t t) const { return triangles_[t]; }

private:
    std::vector<Triangle> triangles_;
    std::uint64_t serial_;
    std::vector<Bounds> bounds_; // the grid holds each triangle by its box's footprint
    // Built on the first cast through this mesh alone: a track's meshes are walked through
    // the shared grid of still meshes instead, and most never need their own.
    const RayGrid& grid() const;
    mutable RayGrid grid_;
    mutable bool gridBuilt_ = false;
};

inline bool MeshRayGrid::Cross(std::uint32_t t, const btVector3& from, const btVector3& to, btScalar fraction,
                               btScalar& distance, btVector3& normal) const {
    const Triangle& tri = triangles_[t];
    btScalar above = tri.normal.dot(from);
    above -= tri.offset;
    btScalar below = tri.normal.dot(to);
    below -= tri.offset;
    if (above * below >= btScalar(0)) return false;
    distance = above / (above - below);
    if (!(distance < fraction)) return false;
    btVector3 point;
    point.setInterpolate3(from, to, distance);
    const btVector3 v0p = tri.v0 - point, v1p = tri.v1 - point;
    if (!(v0p.cross(v1p).dot(tri.normal) >= tri.tolerance)) return false;
    const btVector3 v2p = tri.v2 - point;
    if (!(v1p.cross(v2p).dot(tri.normal) >= tri.tolerance)) return false;
    if (!(v2p.cross(v0p).dot(tri.normal) >= tri.tolerance)) return false;
    normal = tri.normal;
    normal.normalize();
    if (!(above <= btScalar(0))) return true;
    normal = -normal;
    return true;
}

template <class Report>
float MeshRayGrid::Raycast(const btVector3& from, const btVector3& to, float fraction, Report&& report) const {
    const RaySegment seg(from, to);
    grid().Walk(seg.origin, seg.delta, std::min<float>(1, fraction), [&](std::uint32_t t) {
        btScalar distance;
        btVector3 n;
        if (bounds_[t].Meets(seg.lo, seg.hi) && Cross(t, from, to, fraction, distance, n)) fraction = report(n, distance, static_cast<int>(t));
        return std::min<float>(1, fraction);
    });
    return fraction;
}

} // namespace engine
