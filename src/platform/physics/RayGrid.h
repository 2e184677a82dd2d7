#pragma once
// A uniform grid over the ground plane (x, z) holding items by their footprints, walked cell by
// cell along a segment. Race geometry is spread flat over a few square kilometres and most
// rays are short (wheel probes) or level (drivers' sensors), so a ray meets a handful of cells
// and the items in them, nearest cells first. Items that cover much of the grid (a ground
// plane) sit in one list every walk visits first.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace engine {

class RayGrid {
public:
    struct Footprint {
        float x0, z0, x1, z1;
    };

    // Items are numbered by their place in `items`; empty footprints (x1 < x0) are left out.
    void Build(const std::vector<Footprint>& items);
    void Clear();
    bool empty() const { return itemCount_ == 0; }

    // Calls visit(item) once per item whose footprint the segment origin + t * delta, t in
    // [0, limit], may cross, cell by cell from the origin. visit returns the new limit (a hit
    // shortens the walk).
    template <class Visit>
    void Walk(const float origin[3], const float delta[3], float limit, Visit&& visit) const {
        WalkSlots(origin, delta, limit, [&](std::uint32_t slot) { return visit(itemAt(slot)); });
    }

    // The same walk handing out slots: each place an item holds in the grid has its own
    // number below slotCount(), so data kept per slot lies in the order a walk reads it.
    // Cells for which skip(cell, enter, leave) holds, given the part of the segment inside
    // them, are passed over; an item they hold is still met in the other cells it covers.
    template <class Visit, class Skip = bool (*)(std::size_t, float, float)>
    void WalkSlots(const float origin[3], const float delta[3], float limit, Visit&& visit,
                   Skip&& skip = [](std::size_t, float, float) { return false; }) const;
    std::size_t slotCount() const { return items_.size() + everywhere_.size(); }
    std::uint32_t itemAt(std::size_t slot) const {
        return slot < items_.size() ? items_[slot] : everywhere_[slot - items_.size()];
    }
    // Calls visit(item) once per item whose footprint may overlap the rectangle x0..x1,
    // z0..z1 (every item a cell under it holds).
    template <class Visit>
    void Overlapping(float x0, float z0, float x1, float z1, Visit&& visit) const;

    // The cell that holds the whole segment origin + t * delta, t in [0, limit]; false when
    // the segment spans cells or leaves the grid (or the grid has no cells).
    bool CellOf(const float origin[3], const float delta[3], float limit, std::size_t& cell) const {
        if (columns_ == 0) return false;
        const float ox = origin[0], oz = origin[2];
        // Floor of the four, side by side: the same sums per lane, and Floor's answer in each.
        using F4 = float __attribute__((vector_size(16)));
        using I4 = std::int32_t __attribute__((vector_size(16)));
        const F4 v = (F4{ox, oz, ox + delta[0] * limit, oz + delta[2] * limit} - F4{x0_, z0_, x0_, z0_}) * inverseCell_;
        constexpr float kFar = 1073741824.0f;
        const I4 whole = reinterpret_cast<I4>(_mm_cvttps_epi32(reinterpret_cast<__m128>(v)));
        const F4 back = reinterpret_cast<F4>(_mm_cvtepi32_ps(reinterpret_cast<__m128i>(whole)));
        // A true comparison is -1; unsigned, as a lane out of range wraps before it is replaced.
        using U4 = std::uint32_t __attribute__((vector_size(16)));
        I4 cells = reinterpret_cast<I4>(reinterpret_cast<U4>(whole) + reinterpret_cast<U4>(back > v));
        const I4 before = !(v > F4{-kFar, -kFar, -kFar, -kFar}), beyond = v >= F4{kFar, kFar, kFar, kFar};
        cells = (cells & ~(before | beyond)) | (before & -(1 << 30)) | (beyond & (1 << 30));
        const int c0 = cells[0], r0 = cells[1], c1 = cells[2], r1 = cells[3];
        if (!(c0 == c1 && r0 == r1 && c0 >= 0 && c0 < columns_ && r0 >= 0 && r0 < rows_ && limit >= 0)) return false;
        cell = static_cast<std::size_t>(r0) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(c0);
        return true;
    }
    // The slots of the items every walk visits: from here to slotCount().
    std::size_t everywhereBegin() const { return items_.size(); }
    // The cells (columns c0..c1, rows r0..r1) that cover the box x0..x1, z0..z1 (clamped to
    // the grid, as a walk's cells are); false when the grid has none.
    bool CellRange(float x0, float z0, float x1, float z1, int& c0, int& r0, int& c1, int& r1) const {
        if (columns_ == 0) return false;
        c0 = Column(x0), c1 = Column(x1), r0 = Row(z0), r1 = Row(z1);
        return true;
    }
    int columns() const { return columns_; }
    // The ground-plane square of a cell, as the walk's borders place it.
    Footprint CellSquare(std::size_t cell) const {
        const auto c = static_cast<float>(cell % static_cast<std::size_t>(columns_));
        const auto r = static_cast<float>(cell / static_cast<std::size_t>(columns_));
        return {x0_ + cell_ * c, z0_ + cell_ * r, x0_ + cell_ * (c + 1), z0_ + cell_ * (r + 1)};
    }

    std::size_t cellCount() const { return start_.empty() ? 0 : start_.size() - 1; }
    // The slots of a cell: first and one past the last.
    std::uint32_t cellBegin(std::size_t cell) const { return start_[cell]; }
    std::uint32_t cellEnd(std::size_t cell) const { return start_[cell + 1]; }

private:
    bool Seen(std::uint32_t item) const {
        if (stamps_[item] == query_) return true;
        stamps_[item] = query_;
        return false;
    }
    void NextQuery() const;
    // floor, without a library call: ray walks ask for a few cells each.
    static int Floor(float v) {
        constexpr float kFar = 1073741824.0f;
        if (!(v > -kFar)) return -(1 << 30); // NaN counts as before the grid
        if (v >= kFar) return 1 << 30;
        const int i = static_cast<int>(v);
        return i - (static_cast<float>(i) > v ? 1 : 0);
    }
    int Column(float x) const { return std::clamp(Floor((x - x0_) * inverseCell_), 0, columns_ - 1); }
    int Row(float z) const { return std::clamp(Floor((z - z0_) * inverseCell_), 0, rows_ - 1); }

    float x0_ = 0, z0_ = 0, cell_ = 1, inverseCell_ = 1;
    int columns_ = 0, rows_ = 0;
    std::uint32_t itemCount_ = 0;
    std::vector<std::uint32_t> everywhere_;
    std::vector<std::uint32_t> start_; // per cell, into items_; one more than cells
    // Left uncleared when sized: Build writes every place once, and a track's grid holds
    // several places per triangle.
    template <typename T> struct Uncleared : std::allocator<T> {
        template <typename U> struct rebind {
            using other = Uncleared<U>;
        };
        template <typename U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
        template <typename U, typename... A> void construct(U* at, A&&... a) {
            ::new (static_cast<void*>(at)) U(std::forward<A>(a)...);
        }
    };
    std::vector<std::uint32_t, Uncleared<std::uint32_t>> items_;
    // Scratch of Build, kept so that grids rebuilt every step do not allocate.
    struct Span {
        int c0, r0, c1, r1;
    };
    std::vector<Span> spans_;
    std::vector<std::uint8_t> huge_; // bytes: read and written per item, faster than packed bits
    // Each walk marks what it visited, so an item in several cells is seen once.
    mutable std::vector<std::uint32_t> stamps_;
    mutable std::uint32_t query_ = 0;
};

template <class Visit>
void RayGrid::Overlapping(float x0, float z0, float x1, float z1, Visit&& visit) const {
    if (itemCount_ == 0) return;
    NextQuery();
    for (std::uint32_t item : everywhere_)
        if (!Seen(item)) visit(item);
    if (columns_ == 0) return;
    const int c0 = Column(x0), c1 = Column(x1), r0 = Row(z0), r1 = Row(z1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const std::size_t cell = static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(c);
            for (std::uint32_t k = start_[cell]; k < start_[cell + 1]; ++k)
                if (!Seen(items_[k])) visit(items_[k]);
        }
}

template <class Visit, class Skip>
void RayGrid::WalkSlots(const float origin[3], const float delta[3], float limit, Visit&& visit, Skip&& skip) const {
    if (itemCount_ == 0) return;
    // The items met everywhere are held by no cell, and each once: they need no marks, and a
    // walk that stays in one cell needs none at all.
    for (std::size_t j = 0; j < everywhere_.size(); ++j) limit = visit(static_cast<std::uint32_t>(items_.size() + j));
    if (columns_ == 0) return;
    const float ox = origin[0], oz = origin[2], dx = delta[0], dz = delta[2];
    // Most probes start and end in one cell: its items are all the walk has to offer.
    if (std::size_t cell; CellOf(origin, delta, limit, cell)) {
        if (skip(cell, 0.0f, limit)) return;
        for (std::uint32_t k = start_[cell]; k < start_[cell + 1]; ++k) visit(k);
        return;
    }
    NextQuery();
    // Clip the segment to the grid.
    const float x1 = x0_ + cell_ * static_cast<float>(columns_), z1 = z0_ + cell_ * static_cast<float>(rows_);
    float enter = 0, leave = limit;
    const float lo[2] = {x0_, z0_}, hi[2] = {x1, z1}, o[2] = {ox, oz}, d[2] = {dx, dz};
    for (int a = 0; a < 2; ++a) {
        if (d[a] == 0) {
            if (o[a] < lo[a] || o[a] > hi[a]) return;
            continue;
        }
        float t1 = (lo[a] - o[a]) / d[a], t2 = (hi[a] - o[a]) / d[a];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) enter = t1;
        if (t2 < leave) leave = t2;
    }
    if (enter > leave) return;
    int cx = Column(ox + dx * enter), cz = Row(oz + dz * enter);
    const int stepX = dx > 0 ? 1 : (dx < 0 ? -1 : 0), stepZ = dz > 0 ? 1 : (dz < 0 ? -1 : 0);
    // Fractions at which the segment crosses the next column and row border, and per cell.
    constexpr float kNever = 3.4e38f;
    const float spanX = stepX != 0 ? cell_ / std::fabs(dx) : kNever;
    const float spanZ = stepZ != 0 ? cell_ / std::fabs(dz) : kNever;
    float nextX = kNever, nextZ = kNever;
    if (stepX != 0) nextX = (x0_ + cell_ * static_cast<float>(cx + (stepX > 0 ? 1 : 0)) - ox) / dx;
    if (stepZ != 0) nextZ = (z0_ + cell_ * static_cast<float>(cz + (stepZ > 0 ? 1 : 0)) - oz) / dz;
    float cellEnter = enter;
    for (;;) {
        if (cellEnter > limit) return;
        const std::size_t cell = static_cast<std::size_t>(cz) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(cx);
        if (!skip(cell, cellEnter, std::min({nextX, nextZ, leave, limit})))
            for (std::uint32_t k = start_[cell]; k < start_[cell + 1]; ++k) {
                if (Seen(items_[k])) continue;
                limit = visit(k);
            }
        if (nextX < nextZ) {
            cx += stepX;
            cellEnter = nextX;
            nextX += spanX;
        } else {
            if (stepZ == 0) return;
            cz += stepZ;
            cellEnter = nextZ;
            nextZ += spanZ;
        }
        if (cx < 0 || cx >= columns_ || cz < 0 || cz >= rows_ || cellEnter > leave) return;
    }
}

} // namespace engine
