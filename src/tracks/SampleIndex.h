#pragma once
// Finds the centre-line samples near a point on the map without walking the whole lap; the
// ground, the checks and the trackside placements all ask this many thousand times.
#include <unordered_map>
#include <vector>

#include "tracks/Centreline.h"

namespace Tolvex::Tracks {

class SampleIndex {
public:
    explicit SampleIndex(const Centreline& line, float cellSize = 16);

    // Every sample whose horizontal distance to (x, z) is at most `radius`.
    template <typename Fn>
    void ForEachNear(float x, float z, float radius, Fn&& fn) const;
    // Index of the horizontally nearest sample within `radius`, or -1.
    int Nearest(float x, float z, float radius) const;
    float HorizontalDistance(int sample, float x, float z) const;

private:
    long long Key(int cx, int cz) const { return (static_cast<long long>(cx) << 32) ^ static_cast<unsigned>(cz); }
    int Cell(float v) const;

    const Centreline& line_;
    float cell_;
    std::unordered_map<long long, std::vector<int>> buckets_;
};

template <typename Fn>
void SampleIndex::ForEachNear(float x, float z, float radius, Fn&& fn) const {
    const int x0 = Cell(x - radius), x1 = Cell(x + radius);
    const int z0 = Cell(z - radius), z1 = Cell(z + radius);
    for (int cx = x0; cx <= x1; ++cx) {
        for (int cz = z0; cz <= z1; ++cz) {
            auto it = buckets_.find(Key(cx, cz));
            if (it == buckets_.end()) continue;
            for (int k : it->second) {
                if (HorizontalDistance(k, x, z) <= radius) fn(k);
            }
        }
    }
}

} // namespace Tolvex::Tracks
