#include "tracks/SampleIndex.h"

#include <cmath>

namespace Tolvex::Tracks {

SampleIndex::SampleIndex(const Centreline& line, float cellSize) : line_(line), cell_(cellSize) {
    const auto& s = line.samples();
    const int n = static_cast<int>(s.size());
    if (n == 0) return;
    std::vector<int> cx(n), cz(n);
    int maxX = 0, maxZ = 0;
    for (int k = 0; k < n; ++k) {
        cx[k] = Cell(s[k].position.x);
        cz[k] = Cell(s[k].position.z);
        if (k == 0 || cx[k] < minX_) minX_ = cx[k];
        if (k == 0 || cz[k] < minZ_) minZ_ = cz[k];
        if (k == 0 || cx[k] > maxX) maxX = cx[k];
        if (k == 0 || cz[k] > maxZ) maxZ = cz[k];
    }
    columns_ = maxX - minX_ + 1;
    rows_ = maxZ - minZ_ + 1;
    // A counting sort: every cell's samples stay in ascending order.
    cellStart_.assign(static_cast<std::size_t>(columns_) * rows_ + 1, 0);
    for (int k = 0; k < n; ++k) ++cellStart_[(cx[k] - minX_) * rows_ + (cz[k] - minZ_) + 1];
    for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    samplesByCell_.resize(n);
    std::vector<int> next(cellStart_.begin(), cellStart_.end() - 1);
    for (int k = 0; k < n; ++k) samplesByCell_[next[(cx[k] - minX_) * rows_ + (cz[k] - minZ_)]++] = k;
}

int SampleIndex::Cell(float v) const { return static_cast<int>(std::floor(v / cell_)); }

float SampleIndex::HorizontalDistance(int sample, float x, float z) const {
    const engine::Vector3& p = line_.samples()[sample].position;
    return PlanarDistance(p.x - x, p.z - z);
}

int SampleIndex::Nearest(float x, float z, float radius) const {
    // Most points lie near the line, so the cells around them hold the answer: a sample well
    // inside a smaller reach is the one the whole radius finds, since every sample as near lies
    // in those cells, and they are visited in the same order, so a tie goes the same way.
    for (float reach = 2 * cell_; reach < radius; reach *= 4) {
        int best = -1;
        float bestDistance = reach;
        Visit(x, z, reach, [&](int k, float d) {
            if (best < 0 || d < bestDistance) { best = k; bestDistance = d; }
        });
        if (best >= 0 && bestDistance <= 0.5f * reach) return best;
    }
    int best = -1;
    float bestDistance = radius;
    Visit(x, z, radius, [&](int k, float d) {
        if (best < 0 || d < bestDistance) { best = k; bestDistance = d; }
    });
    return best;
}

} // namespace Tolvex::Tracks
