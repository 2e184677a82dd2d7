/*
 * Sorts item footprints into a flat grid stored as one array of item numbers plus a start offset
 * per cell, which the header's walks then read. Build measures the bounds, sets oversized items
 * aside, picks a cell size, counts the items per cell and fills the runs. A non-empty item ends up
 * either in the cells it covers or in the everywhere list, not in both, and the walks rely on that
 * to visit the list without marks.
 */
#include "platform/physics/RayGrid.h"

#include <algorithm>

namespace engine {

namespace {

constexpr int kMaxSide = 4096;
constexpr std::size_t kMaxCells = 1u << 20;

// Written as a negation so that a NaN in a footprint also counts as empty; a point or a line does
// not.
bool Empty(const RayGrid::Footprint& f) { return !(f.x1 >= f.x0 && f.z1 >= f.z0); }

double Area(const RayGrid::Footprint& f) {
    return static_cast<double>(f.x1 - f.x0) * static_cast<double>(f.z1 - f.z0);
}

} // namespace

void RayGrid::Clear() {
    columns_ = rows_ = 0;
    itemCount_ = 0;
    everywhere_.clear();
    start_.clear();
    items_.clear();
    stamps_.clear();
    query_ = 0;
}

void RayGrid::NextQuery() const {
    // Stamps start at 0 and the first query is 1, so nothing looks visited. When the counter
    // wraps, old stamps could match again, so they are wiped.
    if (++query_ == 0) {
        std::fill(stamps_.begin(), stamps_.end(), 0u);
        query_ = 1;
    }
}

void RayGrid::Build(const std::vector<Footprint>& items) {
    Clear();
    itemCount_ = static_cast<std::uint32_t>(items.size());
    stamps_.assign(items.size(), 0u);
    // Bounds of everything, then again without what covers a quarter of that: one huge ground
    // plane must not stretch the cells of the whole track.
    auto boundsOf = [&](const std::vector<std::uint8_t>* skip) {
        Footprint b{3.4e38f, 3.4e38f, -3.4e38f, -3.4e38f};
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (Empty(items[i]) || (skip && (*skip)[i])) continue;
            b.x0 = std::min(b.x0, items[i].x0);
            b.z0 = std::min(b.z0, items[i].z0);
            b.x1 = std::max(b.x1, items[i].x1);
            b.z1 = std::max(b.z1, items[i].z1);
        }
        return b;
    };
    const Footprint all = boundsOf(nullptr);
    if (Empty(all)) return;
    std::vector<std::uint8_t>& huge = huge_;
    huge.assign(items.size(), 0);
    std::size_t placed = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (Empty(items[i])) continue;
        // With four items or fewer, none is set aside here, however large its share.
        huge[i] = Area(items[i]) > 0.25 * Area(all) && items.size() > 4;
        if (huge[i]) everywhere_.push_back(static_cast<std::uint32_t>(i));
        else ++placed;
    }
    // The column count is still 0 here, so queries stop after the everywhere list.
    if (placed == 0) return;
    const Footprint b = boundsOf(&huge);
    const double width = std::max(static_cast<double>(b.x1 - b.x0), 1e-3);
    const double depth = std::max(static_cast<double>(b.z1 - b.z0), 1e-3);
    // About four cells per item: 100 items over 2000 by 1000 give a target of 416, a cell side
    // near 69.3, and 29 by 15 cells.
    const double target = std::min(4.0 * static_cast<double>(placed) + 16.0, static_cast<double>(kMaxCells));
    double cell = std::max(std::sqrt(width * depth / target), 0.25);
    cell = std::max({cell, width / kMaxSide, depth / kMaxSide});
    cell_ = static_cast<float>(cell);
    inverseCell_ = 1 / cell_;
    x0_ = b.x0;
    z0_ = b.z0;
    columns_ = std::clamp(static_cast<int>(std::ceil(width / cell)), 1, kMaxSide);
    rows_ = std::clamp(static_cast<int>(std::ceil(depth / cell)), 1, kMaxSide);
    const std::size_t cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
    const std::size_t wide = std::max<std::size_t>(64, cells / 4);
    // Rounding at a border must not hide an item from the cell next to it.
    const float pad = 1e-3f * cell_;
    std::vector<Span>& spans = spans_;
    // An inverted span makes the fill loops below run zero times for items that no cell holds.
    spans.assign(items.size(), Span{0, 0, -1, -1});
    start_.assign(cells + 1, 0u);
    std::vector<std::uint32_t>& counts = start_;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (Empty(items[i]) || huge[i]) continue;
        const Footprint& f = items[i];
        const Span s{Column(f.x0 - pad), Row(f.z0 - pad), Column(f.x1 + pad), Row(f.z1 + pad)};
        const std::size_t covered = static_cast<std::size_t>(s.c1 - s.c0 + 1) * static_cast<std::size_t>(s.r1 - s.r0 + 1);
        if (covered > wide) {
            everywhere_.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        spans[i] = s;
        for (int r = s.r0; r <= s.r1; ++r)
            for (int c = s.c0; c <= s.c1; ++c) ++counts[static_cast<std::size_t>(r) * columns_ + static_cast<std::size_t>(c)];
    }
    // Both passes append to this list, so sorting restores item order.
    std::sort(everywhere_.begin(), everywhere_.end());
    // Each cell's count becomes the end of its run; filling the runs from the back turns the
    // ends into starts and keeps the items of a cell in their order.
    for (std::size_t k = 1; k < cells; ++k) counts[k] += counts[k - 1];
    // The extra last entry is never decremented: counts 2, 0, 3 become ends 2, 2, 5, and after
    // filling the offsets read 0, 2, 2, 5.
    counts[cells] = counts[cells - 1];
    items_.resize(start_[cells]);
    for (std::size_t i = items.size(); i-- > 0;) {
        const Span& s = spans[i];
        for (int r = s.r0; r <= s.r1; ++r)
            for (int c = s.c0; c <= s.c1; ++c)
                items_[--start_[static_cast<std::size_t>(r) * columns_ + static_cast<std::size_t>(c)]] = static_cast<std::uint32_t>(i);
    }
}

} // namespace engine
