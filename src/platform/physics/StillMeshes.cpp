#include "platform/physics/StillMeshes.h"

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
    auto test = [&](std::uint32_t k) {
        btScalar distance;
        btVector3 normal;
        if (!Try(k, seg, from, to, mask, fraction, best, distance, normal)) return;
        fraction = distance;
        hit = {slots_[k].mesh, static_cast<int>(slots_[k].number - first_[slots_[k].mesh]), distance, normal};
    };
    if (oneCell || grid_.cellCount() == 0) {
        // The nearest hit is the lowest (fraction, number) whatever the order of the tests, and
        // the walk would meet these candidates and no others.
        if (oneCell && !Clear(seg, cell, 0.0f, limit))
            for (std::uint32_t k = grid_.cellBegin(cell); k < grid_.cellEnd(cell); ++k) test(k);
        for (std::size_t k = grid_.everywhereBegin(); k < grid_.slotCount(); ++k) test(static_cast<std::uint32_t>(k));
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
