#include "tracks/SampleIndex.h"

#include <cmath>

namespace Tolvex::Tracks {

SampleIndex::SampleIndex(const Centreline& line, float cellSize) : line_(line), cell_(cellSize) {
    const auto& s = line.samples();
    for (int k = 0; k < static_cast<int>(s.size()); ++k)
        buckets_[Key(Cell(s[k].position.x), Cell(s[k].position.z))].push_back(k);
}

int SampleIndex::Cell(float v) const { return static_cast<int>(std::floor(v / cell_)); }

float SampleIndex::HorizontalDistance(int sample, float x, float z) const {
    const engine::Vector3& p = line_.samples()[sample].position;
    return std::hypot(p.x - x, p.z - z);
}

int SampleIndex::Nearest(float x, float z, float radius) const {
    int best = -1;
    float bestDistance = radius;
    ForEachNear(x, z, radius, [&](int k) {
        const float d = HorizontalDistance(k, x, z);
        if (best < 0 || d < bestDistance) { best = k; bestDistance = d; }
    });
    return best;
}

} // namespace Tolvex::Tracks
