#pragma once
// The static meshes of a track that stand untransformed in the world (road, verges, kerbs,
// barriers, flat ground), their triangles on one ground-plane grid. Every wheel probe and
// sensor ray meets all of them; walking one grid instead of one per mesh saves each ray the
// set-up of a walk per mesh. The triangles stay in the meshes' own ray grids.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "platform/physics/Lanes.h"
#include "platform/physics/MeshRayGrid.h"
#include "platform/physics/RayGrid.h"

namespace engine {

class StillMeshes {
public:
    // The next float above a fraction (std::nextafter toward 2), without a library call on
    // the path of every ray.
    static float NextUp(float f) {
        if (!(f >= 0 && f < 2)) return std::nextafter(f, 2.0f);
        if (f == 0) return std::numeric_limits<float>::denorm_min();
        return std::bit_cast<float>(std::bit_cast<std::uint32_t>(f) + 1);
    }

    // At most this many meshes: each query names the ones it may hit by one bit.
    static constexpr std::size_t kMaxMeshes = 32;

    void Build(const std::vector<const MeshRayGrid*>& meshes);
    bool empty() const { return meshes_.empty(); }
    // Whether these are the meshes the grid was built from.
    bool BuiltFrom(const std::vector<const MeshRayGrid*>& meshes) const;
    std::size_t size() const { return meshes_.size(); }

    // Tests the triangles of the meshes in `mask` (bit i for mesh i) along from -> to, nearest
    // cells first, for hits nearer than `fraction`. Of hits at the same distance the one of the
    // lower mesh, then the lower triangle, wins, as it would walking the meshes one by one.
    // Each hit goes to report(mesh, normal, fraction, triangle), which returns the fraction
    // later hits must beat. Returns the last fraction.
    template <class Report>
    float Raycast(const btVector3& from, const btVector3& to, float fraction, std::uint32_t mask, Report&& report) const;
    // Whether Clear holds for every cell a walk of the segment up to `limit` may visit, judged
    // on a wider part of the segment than any one cell's: then the walk tests only the slots
    // it visits everywhere. A level ray above the road, a car's look-out, passes over it all.
    bool ClearOfCells(const RaySegment& seg, float limit) const;
    // The cells a segment within the box lo..hi may cross that it might not pass over, as
    // ClearOfCells judges them: bit c of rows[r] for the cell column0 + c, row0 + r, and no
    // rows when none is. False when
    // they cannot be told so (a box too wide, or one a triangle that lies everywhere meets).
    bool BlockedCells(const float lo[3], const float hi[3], int& column0, int& row0, std::vector<std::uint64_t>& rows) const;
    // Whether a segment within a box BlockedCells answered for surely passes over every cell
    // it may cross, so that it meets no triangle: none of those cells is blocked.
    bool PassesOver(const btVector3& from, const btVector3& to, int column0, int row0,
                    const std::vector<std::uint64_t>& rows) const;
    // Raycast for a ray that often runs level above everything (a car's look-out): when it
    // passes clear of every cell it crosses, only the triangles that lie everywhere are tested.
    template <class Report>
    float RaycastLevel(const btVector3& from, const btVector3& to, float fraction, std::uint32_t mask,
                       Report&& report) const;

    // The nearest hit nearer than `fraction` on the meshes in `mask`: what Raycast finds when
    // every hit is taken. A ray within one cell (a wheel's) tests its candidates there without
    // a walk, nearest surfaces first, so that most others fail on their distance alone.
    struct Hit {
        unsigned mesh;
        int triangle;
        btScalar fraction;
        btVector3 normal;
    };
    bool Nearest(const btVector3& from, const btVector3& to, float fraction, std::uint32_t mask, Hit& hit) const;

private:
    // Tests slot k against the segment for a hit nearer than `fraction` (or as near and
    // lower-numbered than `best`); on a hit, `best` becomes its number.
    bool Try(std::uint32_t k, const RaySegment& seg, const btVector3& from, const btVector3& to, std::uint32_t mask,
             float fraction, std::uint32_t& best, btScalar& distance, btVector3& normal) const;
    // Whether the part enter..leave of the segment surely passes above or below every
    // triangle of the cell.
    bool Clear(const RaySegment& seg, std::size_t cell, float enter, float leave) const {
        return Clear(seg, heights_[cell], enter, leave);
    }
    struct Span;
    bool Clear(const RaySegment& seg, const Span& heights, float enter, float leave) const;

    // Four slots' triangles side by side, for the tests of Try four at a time: the same float
    // operations in the same order per lane, so each lane's answer is Try's to the bit. An
    // unused lane belongs to no mesh. Four cache lines: a crowd's probes spread over the whole
    // track and find few of these in cache, so the boxes are worked out from the corners (as
    // MeshRayGrid grows them) rather than stored, and the hit's number is kept here.
    struct alignas(64) Lanes {
        F4 v[3][3]; // corner, axis
        F4 n[3], offset, tolerance;
        I4 meshBit;
        std::uint32_t number[4]; // global, as Slot::number
    };
    void Fill(Lanes& lanes, int lane, std::uint32_t k) const;
    // The lanes of the triangles a ray within the cell may hit: of the cell's slots and of
    // those everywhere, only the triangles whose shadow on the ground truly reaches the cell.
    // A road triangle is long and slanted across the grid, so its box covers many cells its
    // surface misses; a wheel's ray would test them all only to fail at their edges. Laid out
    // on the first ray that stops in the cell: a wheel's ray meets only the cells under the road.
    // A cell with more than one group of lanes is also cut into squares with lanes of their
    // own, for the segment within one of them: a crowd's probes, spread over the track, find
    // few of these in cache, and a wheel's short ray needs only what lies under it.
    const Lanes* CellLanes(std::size_t cell, const RaySegment& seg, float limit, std::size_t& count) const {
        if (cellLanesAt_[cell].first == 0) LayOut(cell);
        const LanesAt& at = cellLanesAt_[cell];
        std::size_t first = at.first - 1;
        count = at.count;
        if (at.cut)
            if (const int part = Part(cell, seg, limit); part >= 0) {
                first += count;
                for (int p = 0; p < part; ++p) first += at.partCount[p];
                count = at.partCount[part];
            }
        return cellLanes_.data() + first;
    }
    // Which of the cell's squares holds the whole segment up to `limit`; -1 for none.
    int Part(std::size_t cell, const RaySegment& seg, float limit) const {
        const RayGrid::Footprint square = grid_.CellSquare(cell);
        auto at = [&](float v, float base) { return std::clamp(static_cast<int>((v - base) * partScale_), 0, kParts - 1); };
        const int column = at(seg.origin[0], square.x0), row = at(seg.origin[2], square.z0);
        if (at(seg.origin[0] + seg.delta[0] * limit, square.x0) != column || at(seg.origin[2] + seg.delta[2] * limit, square.z0) != row)
            return -1;
        return row * kParts + column;
    }
    static constexpr int kParts = 2; // a cut cell's squares per side
    // A triangle's shadow on the ground, as a ray within a square of the grid may meet it.
    struct Shadow {
        Shadow(const MeshRayGrid::Bounds& bounds, const MeshRayGrid::Triangle& triangle);
        // Whether a ray within the square may hit the triangle.
        bool Reaches(const RayGrid::Footprint& square) const;
        MeshRayGrid::Bounds bounds;
        double spread; // how far outside its edges a hit may lie, as the grown box goes
        struct Edge {
            double ax, az, length, at, third;
        };
        Edge edges[3];
        int edgeCount = 0;
    };
    Shadow ShadowOf(std::uint32_t k) const;
    void LayOut(std::size_t cell) const;
    // Try on every slot of the lanes, nearest hit kept as Nearest keeps it.
    void Closest(const Lanes* lanes, std::size_t count, const RaySegment& seg, const btVector3& from, const btVector3& to,
                 std::uint32_t mask, float& fraction, std::uint32_t& best, Hit& hit) const;

    // What a walk needs of a triangle before its crossing test, kept per grid slot so that
    // the walk reads one run of memory per cell.
    struct Slot {
        MeshRayGrid::Bounds bounds;
        std::uint32_t number; // global: meshes in order, then triangles
        std::uint16_t mesh;
    };
    std::vector<const MeshRayGrid*> meshes_;
    std::vector<std::uint64_t> serials_;
    std::vector<std::uint32_t> first_; // global number of each mesh's first triangle
    std::vector<Slot> slots_;
    // Per cell, the height span of its triangles: a level ray over a cell of road passes over
    // it without looking at each triangle.
    struct Span {
        float lo, hi;
        // Whether heights low..high run clear of the span, kept a centimetre off it.
        bool Apart(float low, float high) const { return low > hi + 0.01f || high < lo - 0.01f; }
    };
    std::vector<Span> heights_;
    RayGrid grid_;
    std::vector<Lanes> everywhereLanes_;
    mutable std::vector<Lanes> cellLanes_;
    // The squares' lanes of a cut cell follow its own, row by row, so that a probe finds them
    // from what it reads of the cell anyway.
    struct LanesAt {
        std::uint32_t first = 0, count = 0; // 1 + the cell's first lanes, 0 until laid out
        bool cut = false;
        std::uint8_t partCount[kParts * kParts] = {};
        Span heights; // the cell's, copied here for the probe that reads this anyway
    };
    mutable std::vector<LanesAt> cellLanesAt_;
    float partScale_ = 0; // kParts over a cell's side
    // Lays out lanes for the slots at the end of cellLanes_: returns where they start and how many.
    std::pair<std::uint32_t, std::uint32_t> Place(const std::vector<std::uint32_t>& slots) const;
    mutable std::vector<std::uint32_t> reached_, partReached_, reaching_; // LayOut's scratch
    mutable std::vector<Shadow> shadows_;
};

template <class Report>
float StillMeshes::Raycast(const btVector3& from, const btVector3& to, float fraction, std::uint32_t mask,
                           Report&& report) const {
    const RaySegment seg(from, to);
    std::uint32_t best = ~0u; // global number of the nearest hit so far
    grid_.WalkSlots(seg.origin, seg.delta, std::min<float>(1, fraction), [&](std::uint32_t k) {
        btScalar distance;
        btVector3 n;
        if (Try(k, seg, from, to, mask, fraction, best, distance, n))
            fraction = report(slots_[k].mesh, n, distance, static_cast<int>(slots_[k].number - first_[slots_[k].mesh]));
        return std::min<float>(1, fraction);
    }, [&](std::size_t cell, float enter, float leave) { return Clear(seg, cell, enter, leave); });
    return fraction;
}

template <class Report>
float StillMeshes::RaycastLevel(const btVector3& from, const btVector3& to, float fraction, std::uint32_t mask,
                                Report&& report) const {
    const RaySegment seg(from, to);
    if (!ClearOfCells(seg, std::min<float>(1, fraction))) return Raycast(from, to, fraction, mask, report);
    std::uint32_t best = ~0u;
    // What the walk visits before its cells, which it would all pass over.
    for (std::size_t k = grid_.everywhereBegin(); k < grid_.slotCount(); ++k) {
        btScalar distance;
        btVector3 n;
        const auto slot = static_cast<std::uint32_t>(k);
        if (Try(slot, seg, from, to, mask, fraction, best, distance, n))
            fraction = report(slots_[slot].mesh, n, distance, static_cast<int>(slots_[slot].number - first_[slots_[slot].mesh]));
    }
    return fraction;
}

inline bool StillMeshes::Try(std::uint32_t k, const RaySegment& seg, const btVector3& from, const btVector3& to,
                             std::uint32_t mask, float fraction, std::uint32_t& best, btScalar& distance,
                             btVector3& normal) const {
    const Slot& slot = slots_[k];
    const unsigned m = slot.mesh;
    if (!((mask >> m) & 1u) || !slot.bounds.Meets(seg.lo, seg.hi)) return false;
    const std::uint32_t g = slot.number;
    // A tie with an earlier hit of these meshes goes to the lower number; a tie with a hit
    // from elsewhere (the fraction this started with) stays with that hit.
    const bool winsTie = best != ~0u && g < best;
    const btScalar limit = winsTie ? NextUp(fraction) : btScalar(fraction);
    if (!meshes_[m]->Cross(g - first_[m], from, to, limit, distance, normal)) return false;
    best = g;
    return true;
}

inline bool StillMeshes::Clear(const RaySegment& seg, const Span& heights, float enter, float leave) const {
    // Widened for rounding: a cell is skipped only when the segment surely runs clear of it.
    const float slack = 1e-3f * (leave - enter) + 1e-4f;
    const float y0 = seg.origin[1] + seg.delta[1] * (enter - slack), y1 = seg.origin[1] + seg.delta[1] * (leave + slack);
    return heights.Apart(std::min(y0, y1), std::max(y0, y1));
}

} // namespace engine
