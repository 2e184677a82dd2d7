#include "platform/physics/StillMeshes.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace engine {

void StillMeshes::Build(const std::vector<const MeshRayGrid*>& meshes) {
    meshes_.assign(meshes.begin(), meshes.begin() + static_cast<std::ptrdiff_t>(std::min(meshes.size(), kMaxMeshes)));
    first_.clear();
    serials_.clear();
    for (const MeshRayGrid* m : meshes_) serials_.push_back(m->serial());
    std::size_t total = 0;
    for (const MeshRayGrid* m : meshes_) total += m->triangleCount();
    std::vector<RayGrid::Footprint> footprints;
    std::vector<Slot> triangles;
    footprints.reserve(total);
    triangles.reserve(total);
    for (std::size_t m = 0; m < meshes_.size(); ++m) {
        first_.push_back(static_cast<std::uint32_t>(triangles.size()));
        for (std::uint32_t t = 0; t < meshes_[m]->triangleCount(); ++t) {
            const MeshRayGrid::Bounds& b = meshes_[m]->bounds(t);
            footprints.push_back(b.Footprint());
            triangles.push_back({b, static_cast<std::uint32_t>(triangles.size()), static_cast<std::uint16_t>(m)});
        }
    }
    grid_.Build(footprints);
    // Filled in place rather than cleared first (a track's grid holds several slots per
    // triangle), cell by cell: the cells' slots come first and in order, then those every walk
    // visits.
    slots_.clear();
    slots_.reserve(grid_.slotCount());
    heights_.assign(grid_.cellCount(), Span{3.4e38f, -3.4e38f});
    for (std::size_t c = 0; c < heights_.size(); ++c) {
        Span& h = heights_[c];
        for (std::uint32_t k = grid_.cellBegin(c); k < grid_.cellEnd(c); ++k) {
            const Slot& slot = slots_.emplace_back(triangles[grid_.itemAt(k)]);
            h.lo = std::min(h.lo, slot.bounds.lo[1]);
            h.hi = std::max(h.hi, slot.bounds.hi[1]);
        }
    }
    for (std::size_t k = slots_.size(); k < grid_.slotCount(); ++k) slots_.push_back(triangles[grid_.itemAt(k)]);
    everywhereLanes_.assign((grid_.slotCount() - grid_.everywhereBegin() + 3) / 4, Lanes{});
    for (std::size_t k = grid_.everywhereBegin(); k < grid_.slotCount(); ++k) {
        const std::size_t j = k - grid_.everywhereBegin();
        Fill(everywhereLanes_[j / 4], static_cast<int>(j % 4), static_cast<std::uint32_t>(k));
    }
    cellLanes_.clear();
    cellLanesAt_.assign(grid_.cellCount(), LanesAt{});
    for (std::size_t c = 0; c < heights_.size(); ++c) cellLanesAt_[c].heights = heights_[c];
    if (grid_.cellCount() != 0) {
        const RayGrid::Footprint square = grid_.CellSquare(0);
        partScale_ = static_cast<float>(kParts) / (square.x1 - square.x0);
    }
}

void StillMeshes::Fill(Lanes& lanes, int lane, std::uint32_t k) const {
    const Slot& slot = slots_[k];
    const MeshRayGrid::Triangle& t = meshes_[slot.mesh]->triangle(slot.number - first_[slot.mesh]);
    const btVector3* corners[3] = {&t.v0, &t.v1, &t.v2};
    for (int a = 0; a < 3; ++a) {
        lanes.n[a][lane] = t.normal[a];
        for (int c = 0; c < 3; ++c) lanes.v[c][a][lane] = (*corners[c])[a];
    }
    lanes.offset[lane] = t.offset;
    lanes.tolerance[lane] = t.tolerance;
    lanes.meshBit[lane] = static_cast<std::int32_t>(1u << slot.mesh);
    lanes.number[lane] = slot.number;
}

StillMeshes::Shadow::Shadow(const MeshRayGrid::Bounds& b, const MeshRayGrid::Triangle& t) : bounds(b) {
    spread = 2 * static_cast<double>(b.hi[0] - b.lo[0] + b.hi[2] - b.lo[2]) * 1e-4;
    const double px[3] = {t.v0.x(), t.v1.x(), t.v2.x()}, pz[3] = {t.v0.z(), t.v1.z(), t.v2.z()};
    for (int e = 0; e < 3; ++e) {
        const int f = (e + 1) % 3, g = (e + 2) % 3;
        const double ax = pz[e] - pz[f], az = px[f] - px[e];
        const double length = std::sqrt(ax * ax + az * az);
        if (!(length > 1e-9)) continue; // an edge seen end on: the box judges it
        // The edge's two corners project alike; the third sets the shadow's other end.
        edges[edgeCount++] = {ax, az, length, ax * px[e] + az * pz[e], ax * px[g] + az * pz[g]};
    }
}

bool StillMeshes::Shadow::Reaches(const RayGrid::Footprint& square) const {
    const MeshRayGrid::Bounds& b = bounds;
    // Wider than the rounding of the walk's cell borders, the triangle's own grown box, and
    // how far outside its edges a hit may lie: a triangle is left out only when surely apart.
    const double margin = 2e-3 * static_cast<double>(square.x1 - square.x0) + spread + 2e-3;
    const double x0 = square.x0 - margin, z0 = square.z0 - margin, x1 = square.x1 + margin, z1 = square.z1 + margin;
    if (b.lo[0] > x1 || b.hi[0] < x0 || b.lo[2] > z1 || b.hi[2] < z0) return false;
    const double cx = 0.5 * (x0 + x1), cz = 0.5 * (z0 + z1), hx = 0.5 * (x1 - x0), hz = 0.5 * (z1 - z0);
    // Apart when the square and the triangle's shadow project apart on the normal of an edge.
    for (int e = 0; e < edgeCount; ++e) {
        const Edge& d = edges[e];
        const double centre = d.ax * cx + d.az * cz, reach = std::fabs(d.ax) * hx + std::fabs(d.az) * hz, pad = margin * d.length;
        if (centre - reach > std::max(d.at, d.third) + pad || centre + reach < std::min(d.at, d.third) - pad) return false;
    }
    return true;
}

StillMeshes::Shadow StillMeshes::ShadowOf(std::uint32_t k) const {
    const Slot& slot = slots_[k];
    return Shadow(slot.bounds, meshes_[slot.mesh]->triangle(slot.number - first_[slot.mesh]));
}

void StillMeshes::LayOut(std::size_t cell) const {
    const RayGrid::Footprint square = grid_.CellSquare(cell);
    std::vector<std::uint32_t>& reached = reached_;
    std::vector<Shadow>& shadows = shadows_; // the reached triangles', for the squares below
    reached.clear();
    shadows.clear();
    auto consider = [&](std::uint32_t k) {
        const Shadow shadow = ShadowOf(k);
        if (!shadow.Reaches(square)) return;
        reached.push_back(k);
        shadows.push_back(shadow);
    };
    for (std::uint32_t k = grid_.cellBegin(cell); k < grid_.cellEnd(cell); ++k) consider(k);
    for (std::size_t k = grid_.everywhereBegin(); k < grid_.slotCount(); ++k) consider(static_cast<std::uint32_t>(k));
    LanesAt& at = cellLanesAt_[cell];
    std::tie(at.first, at.count) = Place(reached);
    if (at.count < 2) return;
    const float side = (square.x1 - square.x0) / kParts;
    // Grown past the rounding of Part's sums, on top of the margins of Reaches.
    const float grow = 1e-3f * (square.x1 - square.x0) + 1e-3f;
    RayGrid::Footprint pieces[kParts * kParts];
    for (int r = 0; r < kParts; ++r)
        for (int c = 0; c < kParts; ++c)
            pieces[r * kParts + c] = {square.x0 + side * static_cast<float>(c) - grow, square.z0 + side * static_cast<float>(r) - grow,
                                      square.x0 + side * static_cast<float>(c + 1) + grow, square.z0 + side * static_cast<float>(r + 1) + grow};
    // Bit p: the triangle reaches square p.
    std::vector<std::uint32_t>& reaching = reaching_;
    reaching.assign(reached.size(), 0);
    for (std::size_t j = 0; j < reached.size(); ++j)
        for (int p = 0; p < kParts * kParts; ++p)
            if (shadows[j].Reaches(pieces[p])) reaching[j] |= 1u << p;
    std::vector<std::uint32_t>& part = partReached_;
    for (int p = 0; p < kParts * kParts; ++p) {
        part.clear();
        for (std::size_t j = 0; j < reached.size(); ++j)
            if ((reaching[j] >> p) & 1u) part.push_back(reached[j]);
        const std::uint32_t count = Place(part).second;
        if (count > 255) {
            // Too many to count in a byte: the cell is tested whole.
            cellLanes_.resize(at.first - 1 + at.count);
            return;
        }
        at.partCount[p] = static_cast<std::uint8_t>(count);
    }
    at.cut = true;
}

std::pair<std::uint32_t, std::uint32_t> StillMeshes::Place(const std::vector<std::uint32_t>& slots) const {
    const std::size_t count = (slots.size() + 3) / 4, first = cellLanes_.size();
    cellLanes_.resize(first + count, Lanes{});
    Lanes* lanes = cellLanes_.data() + first;
    for (std::size_t j = 0; j < slots.size(); ++j) Fill(lanes[j / 4], static_cast<int>(j % 4), slots[j]);
    return {static_cast<std::uint32_t>(first) + 1, static_cast<std::uint32_t>(count)};
}

void StillMeshes::Closest(const Lanes* lanes, std::size_t count, const RaySegment& seg, const btVector3& from, const btVector3& to,
                          std::uint32_t mask, float& fraction, std::uint32_t& best, Hit& hit) const {
    const F4 f[3] = {Splat(from.x()), Splat(from.y()), Splat(from.z())};
    const F4 t[3] = {Splat(to.x()), Splat(to.y()), Splat(to.z())};
    const F4 lo[3] = {Splat(seg.lo[0]), Splat(seg.lo[1]), Splat(seg.lo[2])};
    const F4 hi[3] = {Splat(seg.hi[0]), Splat(seg.hi[1]), Splat(seg.hi[2])};
    // std::min and std::max of three, as MeshRayGrid grows a triangle's box with them: the
    // first of equals wins.
    auto least = [](F4 a, F4 b, F4 c) { return MinOf(c, MinOf(b, a)); };
    auto most = [](F4 a, F4 b, F4 c) { return MaxOf(c, MaxOf(b, a)); };
    const I4 wanted = {static_cast<std::int32_t>(mask), static_cast<std::int32_t>(mask), static_cast<std::int32_t>(mask),
                       static_cast<std::int32_t>(mask)};
    const F4 one = Splat(1);
    // a x b . n, as btVector3's cross and dot work it out.
    auto edge = [](const F4 a[3], const F4 b[3], const F4 n[3]) {
        const F4 x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
        return x * n[0] + y * n[1] + z * n[2];
    };
    const Lanes* won = nullptr; // the lanes of the nearest hit so far, its lane and side
    int wonLane = 0;
    bool wonAbove = false;
    for (std::size_t i = 0; i < count; ++i) {
        const Lanes& g = lanes[i];
        I4 ok = (g.meshBit & wanted) != 0;
        const F4 above = g.n[0] * f[0] + g.n[1] * f[1] + g.n[2] * f[2] - g.offset;
        const F4 below = g.n[0] * t[0] + g.n[1] * t[1] + g.n[2] * t[2] - g.offset;
        ok &= above * below < 0;
        if (_mm_movemask_ps(reinterpret_cast<__m128>(ok)) == 0) continue;
        const F4 d = above / (above - below), s = one - d;
        // A crossing no nearer than the nearest hit so far cannot win, whatever its number (a
        // tie wins by one step at most): its edges need no test.
        ok &= d < Splat(best != ~0u ? NextUp(fraction) : fraction);
        if (_mm_movemask_ps(reinterpret_cast<__m128>(ok)) == 0) continue;
        const F4 p[3] = {f[0] * s + t[0] * d, f[1] * s + t[1] * d, f[2] * s + t[2] * d};
        const F4 a[3] = {g.v[0][0] - p[0], g.v[0][1] - p[1], g.v[0][2] - p[2]};
        const F4 b[3] = {g.v[1][0] - p[0], g.v[1][1] - p[1], g.v[1][2] - p[2]};
        const F4 c[3] = {g.v[2][0] - p[0], g.v[2][1] - p[1], g.v[2][2] - p[2]};
        ok &= edge(a, b, g.n) >= g.tolerance;
        ok &= edge(b, c, g.n) >= g.tolerance;
        ok &= edge(c, a, g.n) >= g.tolerance;
        if (_mm_movemask_ps(reinterpret_cast<__m128>(ok)) == 0) continue;
        // Last of the tests, as few lanes get here: the grown box of Bounds::Meets.
        F4 box[2][3], extent[3];
        for (int e = 0; e < 3; ++e) {
            box[0][e] = least(g.v[0][e], g.v[1][e], g.v[2][e]);
            box[1][e] = most(g.v[0][e], g.v[1][e], g.v[2][e]);
            extent[e] = box[1][e] - box[0][e];
        }
        const F4 pad = Splat(1e-3f) + Splat(2e-4f) * most(extent[0], extent[2], extent[1]);
        for (int e = 0; e < 3; ++e) ok &= ~((box[0][e] - pad > hi[e]) | (box[1][e] + pad < lo[e]));
        for (int bits = _mm_movemask_ps(reinterpret_cast<__m128>(ok)); bits != 0; bits &= bits - 1) {
            const int lane = std::countr_zero(static_cast<unsigned>(bits));
            const std::uint32_t number = g.number[lane];
            // Try's rule on the distance: ties with an earlier hit here go to the lower number.
            const float limit = best != ~0u && number < best ? NextUp(fraction) : fraction;
            if (!(d[lane] < limit)) continue;
            fraction = d[lane];
            best = number;
            won = &g;
            wonLane = lane;
            wonAbove = above[lane] > 0;
        }
    }
    // The hit's normal once, for the hit that stands.
    if (!won) return;
    btVector3 normal(won->n[0][wonLane], won->n[1][wonLane], won->n[2][wonLane]);
    normal.normalize();
    if (!wonAbove) normal = -normal;
    const auto m = static_cast<unsigned>(std::countr_zero(static_cast<std::uint32_t>(won->meshBit[wonLane])));
    hit = {m, static_cast<int>(best - first_[m]), fraction, normal};
}

bool StillMeshes::ClearOfCells(const RaySegment& seg, float limit) const {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(seg.origin[i]) || !std::isfinite(seg.delta[i])) return false;
    if (!(limit >= 0 && limit <= 1)) return false;
    const float xa = seg.origin[0], xb = seg.origin[0] + seg.delta[0] * limit;
    const float za = seg.origin[2], zb = seg.origin[2] + seg.delta[2] * limit;
    // Widened past the rounding of the walk's steps from cell to cell.
    const float pad = 1e-3f + 1e-5f * std::max({std::fabs(xa), std::fabs(xb), std::fabs(za), std::fabs(zb)});
    int c0, r0, c1, r1;
    if (!grid_.CellRange(std::min(xa, xb) - pad, std::min(za, zb) - pad, std::max(xa, xb) + pad, std::max(za, zb) + pad,
                         c0, r0, c1, r1))
        return true; // no cells: a walk visits only the slots everywhere
    // Every cell's part of the segment, with Clear's slack, lies within this one (twice the
    // slack, for a cell entered a rounding before the start).
    const float slack = 2e-3f * limit + 2e-4f;
    const float y0 = seg.origin[1] + seg.delta[1] * (0 - slack), y1 = seg.origin[1] + seg.delta[1] * (limit + slack);
    const float low = std::min(y0, y1), high = std::max(y0, y1);
    const std::size_t columns = static_cast<std::size_t>(grid_.columns());
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            if (!heights_[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)].Apart(low, high)) return false;
        }
    return true;
}

namespace {

// Wider than ClearOfCells widens a segment's cells, for a segment or box within these bounds.
float CellPad(float x0, float z0, float x1, float z1) {
    return 1e-2f + 1e-5f * std::max({std::fabs(x0), std::fabs(x1), std::fabs(z0), std::fabs(z1)});
}

} // namespace

bool StillMeshes::BlockedCells(const float lo[3], const float hi[3], int& column0, int& row0,
                               std::vector<std::uint64_t>& rows) const {
    rows.clear();
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(lo[i]) || !std::isfinite(hi[i]) || !(lo[i] <= hi[i])) return false;
    for (std::size_t k = grid_.everywhereBegin(); k < grid_.slotCount(); ++k)
        if (slots_[k].bounds.Meets(lo, hi)) return false;
    const float pad = CellPad(lo[0], lo[2], hi[0], hi[2]);
    int c0, r0, c1, r1;
    if (!grid_.CellRange(lo[0] - pad, lo[2] - pad, hi[0] + pad, hi[2] + pad, c0, r0, c1, r1)) {
        column0 = row0 = 0;
        return true; // no cells: nothing blocks
    }
    if (c1 - c0 >= 64) return false;
    // The slack ClearOfCells and Clear give a segment's height, for any segment that climbs
    // no more than the box is high.
    const float slack = 1e-2f + 5e-3f * (hi[1] - lo[1]) + 1e-5f * std::max(std::fabs(lo[1]), std::fabs(hi[1]));
    const float low = lo[1] - slack, high = hi[1] + slack;
    const std::size_t columns = static_cast<std::size_t>(grid_.columns());
    column0 = c0, row0 = r0;
    rows.assign(static_cast<std::size_t>(r1 - r0 + 1), 0);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            if (!heights_[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)].Apart(low, high))
                rows[static_cast<std::size_t>(r - r0)] |= std::uint64_t{1} << (c - c0);
        }
    // None blocked: nothing to look up for each segment.
    if (std::all_of(rows.begin(), rows.end(), [](std::uint64_t r) { return r == 0; })) rows.clear();
    return true;
}

bool StillMeshes::PassesOver(const btVector3& from, const btVector3& to, int column0, int row0,
                             const std::vector<std::uint64_t>& rows) const {
    if (rows.empty()) return true;
    const float x0 = std::min(from.x(), to.x()), x1 = std::max(from.x(), to.x());
    const float z0 = std::min(from.z(), to.z()), z1 = std::max(from.z(), to.z());
    const float pad = CellPad(x0, z0, x1, z1);
    int c0, r0, c1, r1;
    if (!grid_.CellRange(x0 - pad, z0 - pad, x1 + pad, z1 + pad, c0, r0, c1, r1)) return true;
    if (c0 < column0 || c1 - column0 >= 64 || r0 < row0 || r1 - row0 >= static_cast<int>(rows.size())) return false;
    const std::uint64_t wide = c1 - c0 == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (c1 - c0 + 1)) - 1;
    const std::uint64_t columns = wide << (c0 - column0);
    for (int r = r0; r <= r1; ++r)
        if (rows[static_cast<std::size_t>(r - row0)] & columns) return false;
    return true;
}

bool StillMeshes::BuiltFrom(const std::vector<const MeshRayGrid*>& meshes) const {
    if (meshes.size() != serials_.size()) return false;
    for (std::size_t i = 0; i < meshes.size(); ++i)
        if (meshes[i]->serial() != serials_[i]) return false;
    return true;
}

bool StillMeshes::Nearest(const btVector3& from, const btVector3& to, float fraction, std::uint32_t mask, Hit& hit) const {
    const RaySegment seg(from, to);
    const float limit = std::min<float>(1, fraction);
    std::size_t cell = 0;
    const bool oneCell = grid_.CellOf(seg.origin, seg.delta, limit, cell);
    std::uint32_t best = ~0u;
    if (oneCell || grid_.cellCount() == 0) {
        // The nearest hit is the lowest (fraction, number) whatever the order of the tests, and
        // the walk would meet these candidates and no others.
        std::size_t count = everywhereLanes_.size();
        const Lanes* lanes = everywhereLanes_.data();
        if (oneCell && !Clear(seg, cellLanesAt_[cell].heights, 0.0f, limit)) lanes = CellLanes(cell, seg, limit, count);
        Closest(lanes, count, seg, from, to, mask, fraction, best, hit);
        return best != ~0u;
    }
    bool found = false;
    Raycast(from, to, fraction, mask, [&](unsigned m, const btVector3& normal, btScalar distance, int triangle) {
        hit = {m, triangle, distance, normal};
        found = true;
        return distance;
    });
    return found;
}

} // namespace engine
