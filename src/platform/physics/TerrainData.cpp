/*
 * Holds a terrain's height samples and layer weights, and reads them back by position or by cell.
 * Each setter checks its whole input before it stores anything, so the readers can index the
 * arrays without checking their lengths again. Both setters raise the one version counter.
 */
#include "platform/physics/TerrainData.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace engine {

namespace {
bool AllFinite(const std::vector<float>& v) {
    return std::all_of(v.begin(), v.end(), [](float f) { return std::isfinite(f); });
}
} // namespace

bool TerrainData::SetHeights(int width, int length, std::vector<float> normalizedHeights) {
    // The size checks come first, so the product is only formed from positive dimensions. A
    // rejected grid leaves the earlier heights and the version as they were.
    if (width < 2 || length < 2 || normalizedHeights.size() != static_cast<std::size_t>(width) * length ||
        !AllFinite(normalizedHeights)) {
        Log::Error("Terrain heights: need at least 2 x 2 finite samples, " + std::to_string(width) + " x " +
                   std::to_string(length) + " and " + std::to_string(normalizedHeights.size()) + " values given");
        return false;
    }
    heightmapWidth_ = width;
    heightmapLength_ = length;
    heights_ = std::move(normalizedHeights);
    ++version_;
    return true;
}

float TerrainData::SampleHeight(float x, float z) const {
    if (heights_.empty()) return 0;
    // Position in sample units: 5 samples across 100 units have 4 intervals, so x = 60 gives 2.4,
    // which is cell 2 with fraction 0.4.
    const float gx = std::clamp(x / size.x * (heightmapWidth_ - 1), 0.0f, float(heightmapWidth_ - 1));
    const float gz = std::clamp(z / size.z * (heightmapLength_ - 1), 0.0f, float(heightmapLength_ - 1));
    // On the far edge gx equals the last sample index; stopping one cell earlier makes the
    // fraction 1 and keeps ix + 1 inside the grid.
    const int ix = std::min(static_cast<int>(gx), heightmapWidth_ - 2);
    const int iz = std::min(static_cast<int>(gz), heightmapLength_ - 2);
    const float fx = gx - ix, fz = gz - iz;
    auto h = [&](int cx, int cz) { return heights_[static_cast<std::size_t>(cz) * heightmapWidth_ + cx]; };
    // Each cell is split along its diagonal from (0,0) to (1,1), as the collider splits it.
    float v;
    // Walks along x, then z, in this triangle. Corners (0,0) = 0.2, (1,0) = 0.4 and (1,1) = 0.8
    // with fx 0.5 and fz 0.25 give 0.2 + 0.1 + 0.1 = 0.4. The other triangle walks z first; both
    // agree on the diagonal.
    if (fx >= fz)
        v = h(ix, iz) + fx * (h(ix + 1, iz) - h(ix, iz)) + fz * (h(ix + 1, iz + 1) - h(ix + 1, iz));
    else
        v = h(ix, iz) + fz * (h(ix, iz + 1) - h(ix, iz)) + fx * (h(ix + 1, iz + 1) - h(ix, iz + 1));
    return v * size.y;
}

bool TerrainData::SetAlphamaps(int width, int height, std::vector<std::string> layerNames, std::vector<float> weights) {
    // Negative dimensions count as 0 here, since converted to size_t they would become huge.
    const std::size_t expected = static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * layerNames.size();
    if (width < 1 || height < 1 || layerNames.empty() || weights.size() != expected || !AllFinite(weights)) {
        Log::Error("Terrain texture weights: need " + std::to_string(expected) + " finite weights for " +
                   std::to_string(width) + " x " + std::to_string(height) + " cells of " +
                   std::to_string(layerNames.size()) + " layers, " + std::to_string(weights.size()) + " given");
        return false;
    }
    alphamapWidth_ = width;
    alphamapHeight_ = height;
    layerNames_ = std::move(layerNames);
    alphamaps_ = std::move(weights);
    ++version_;
    return true;
}

float TerrainData::GetAlphamap(int row, int column, int layer) const {
    if (row < 0 || row >= alphamapHeight_ || column < 0 || column >= alphamapWidth_ || layer < 0 ||
        layer >= alphamapLayers())
        return 0;
    // A cell's layer weights lie next to each other: with width 4 and 3 layers, row 1, column 2,
    // layer 1 is (4 + 2) * 3 + 1 = 19.
    return alphamaps_[(static_cast<std::size_t>(row) * alphamapWidth_ + column) * layerNames_.size() + layer];
}

} // namespace engine
