#pragma once
// A height-field terrain: a grid of heights over a rectangle and, over its own grid, the
// weights of its texture layers (what the ground is made of at each point: asphalt, grass,
// sand). The wheels read the dominant layer under them to pick sounds, dust and skid marks.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Mathf.h"

namespace engine {

class TerrainData {
public:
    // x: width, y: the height of a sample of 1, z: length; the terrain spans
    // [origin, origin + (size.x, _, size.z)].
    Vector3 size{100, 20, 100};

    // Row-major samples, `length` rows (along z) of `width` samples (along x), each 0..1 of
    // size.y. Needs at least 2 x 2 samples. False, with a log line, for a bad grid.
    bool SetHeights(int width, int length, std::vector<float> normalizedHeights);
    int heightmapWidth() const { return heightmapWidth_; }
    int heightmapLength() const { return heightmapLength_; }
    const std::vector<float>& heights() const { return heights_; }
    // Height above the terrain origin at a point given relative to the origin (x, z),
    // interpolated on the same triangles the collider uses; clamped to the edges.
    float SampleHeight(float x, float z) const;

    // Texture layers: their names, and `height` rows of `width` cells of one weight per layer.
    bool SetAlphamaps(int width, int height, std::vector<std::string> layerNames, std::vector<float> weights);
    const std::vector<std::string>& layerNames() const { return layerNames_; }
    int alphamapWidth() const { return alphamapWidth_; }
    int alphamapHeight() const { return alphamapHeight_; }
    int alphamapLayers() const { return static_cast<int>(layerNames_.size()); }
    // 0 outside the grid.
    float GetAlphamap(int row, int column, int layer) const;

    // Rises with every change, so colliders rebuild.
    std::uint32_t version() const { return version_; }

private:
    int heightmapWidth_ = 0;
    int heightmapLength_ = 0;
    std::vector<float> heights_;
    int alphamapWidth_ = 0;
    int alphamapHeight_ = 0;
    std::vector<std::string> layerNames_;
    std::vector<float> alphamaps_;
    std::uint32_t version_ = 0;
};

} // namespace engine
