#pragma once
// A height-field terrain in the scene: its data and where it lies (the object's position is the
// terrain's corner of smallest x and z; terrains are not rotated or scaled). The wheels ask the
// active terrain which texture layer they stand on.
#include <memory>

#include "platform/core/Component.h"
#include "platform/physics/TerrainData.h"

namespace engine {

class Terrain final : public Component {
public:
    std::shared_ptr<TerrainData> terrainData;

    // The first active terrain of the current world, or null.
    static Terrain* activeTerrain();

    Vector3 GetPosition() const;
    // World height of the ground at a world point (x and z are used).
    float SampleHeight(Vector3 worldPosition) const;
    // Index of the texture layer of greatest weight in the cell under a world point (the first
    // of equal weights), or -1 without texture weights. Cells: column = (x - origin x) / width
    // x grid width, row = (z - origin z) / length x grid height, truncated and clamped.
    int DominantLayer(Vector3 worldPosition) const;
};

} // namespace engine
