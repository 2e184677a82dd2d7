#pragma once
// Finds the centre-line samples near a point on the map without walking the whole lap; the
// ground, the checks and the trackside placements all ask this many thousand times.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "tracks/Centreline.h"

namespace Tolvex::Tracks {

// The length of (dx, dz): the value std::hypot gives for finite floats, which it works out in
// double and rounds once, without the call and its checks. Building a hilly circuit's ground
// asks for millions of these.
inline float PlanarDistance(float dx, float dz) {
    const double x = dx, z = dz;
    return static_cast<float>(std::sqrt(x * x + z * z));
}

class SampleIndex {
public:
    explicit SampleIndex(const Centreline& line, float cellSize = 16);

    // Every sample whose horizontal distance to (x, z) is at most `radius`.
    template <typename Fn>
    void ForEachNear(float x, float z, float radius, Fn&& fn) const;
    // fn(sample, its horizontal distance) for every sample after `after` within `radius`, in
    // the order ForEachNear meets them: a check of every pair looks at each pair once.
    template <typename Fn>
    void ForEachNearAfter(int after, float x, float z, float radius, Fn&& fn) const;
    // Index of the horizontally nearest sample within `radius`, or -1.
    int Nearest(float x, float z, float radius) const;
    float HorizontalDistance(int sample, float x, float z) const;

private:
    int Cell(float v) const;
    // fn(sample, its horizontal distance) for every sample after `after` within `radius`.
    template <typename Fn>
    void Visit(float x, float z, float radius, Fn&& fn, int after = -1) const;

    const Centreline& line_;
    float cell_;
    // The cells of the samples' bounding box, column by column, as runs of sample indices in
    // ascending order: a lookup is arithmetic, and the visiting order is that of the cells.
    int minX_ = 0, minZ_ = 0, columns_ = 0, rows_ = 0;
    std::vector<int> cellStart_; // columns_ * rows_ + 1 offsets into samplesByCell_
    std::vector<int> samplesByCell_;
};

template <typename Fn>
void SampleIndex::ForEachNear(float x, float z, float radius, Fn&& fn) const {
    Visit(x, z, radius, [&](int k, float) { fn(k); });
}

template <typename Fn>
void SampleIndex::ForEachNearAfter(int after, float x, float z, float radius, Fn&& fn) const {
    Visit(x, z, radius, std::forward<Fn>(fn), after);
}

template <typename Fn>
void SampleIndex::Visit(float x, float z, float radius, Fn&& fn, int after) const {
    if (samplesByCell_.empty()) return;
    const int x0 = std::max(Cell(x - radius), minX_), x1 = std::min(Cell(x + radius), minX_ + columns_ - 1);
    const int z0 = std::max(Cell(z - radius), minZ_), z1 = std::min(Cell(z + radius), minZ_ + rows_ - 1);
    for (int cx = x0; cx <= x1; ++cx) {
        const int column = (cx - minX_) * rows_ - minZ_;
        for (int cz = z0; cz <= z1; ++cz) {
            const int cell = column + cz;
            const int* begin = samplesByCell_.data() + cellStart_[cell];
            const int* end = samplesByCell_.data() + cellStart_[cell + 1];
            // A cell's samples ascend: the earlier ones are passed over without a distance.
            if (after >= 0) begin = std::upper_bound(begin, end, after);
            for (const int* i = begin; i != end; ++i) {
                const float d = HorizontalDistance(*i, x, z);
                if (d <= radius) fn(*i, d);
            }
        }
    }
}

} // namespace Tolvex::Tracks
