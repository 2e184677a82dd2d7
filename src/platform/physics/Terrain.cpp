/*
 * Finds the terrain in use and answers ground queries about world points. Both queries subtract
 * the terrain's position from the point and look the result up in the terrain data.
 */
#include "platform/physics/Terrain.h"

#include <algorithm>

#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace engine {

Terrain* Terrain::activeTerrain() {
    World* w = World::Current();
    if (!w) return nullptr;
    for (Terrain* t : w->FindObjectsOfType<Terrain>())
        if (t->isActiveAndEnabled()) return t;
    return nullptr;
}

Vector3 Terrain::GetPosition() const { return transform().position(); }

float Terrain::SampleHeight(Vector3 worldPosition) const {
    const Vector3 origin = GetPosition();
    // Without data the ground counts as flat at the terrain's own height.
    if (!terrainData) return origin.y;
    return origin.y + terrainData->SampleHeight(worldPosition.x - origin.x, worldPosition.z - origin.z);
}

int Terrain::DominantLayer(Vector3 worldPosition) const {
    if (!terrainData || terrainData->alphamapLayers() == 0) return -1;
    const TerrainData& d = *terrainData;
    const Vector3 origin = GetPosition();
    auto cell = [](float offset, float extent, int cells) {
        if (extent <= 0) return 0;
        // The float is bounded before the cast because converting an out-of-range float to int is
        // undefined. With extent 100 and 4 cells, offset 60 gives 2.4 and so cell 2; offset 100
        // gives 4, pulled back to 3.
        const float f = offset / extent * static_cast<float>(cells);
        // Truncation toward zero, then kept inside the grid for points off the terrain.
        return std::clamp(static_cast<int>(std::clamp(f, -1.0f, static_cast<float>(cells))), 0, cells - 1);
    };
    const int column = cell(worldPosition.x - origin.x, d.size.x, d.alphamapWidth());
    const int row = cell(worldPosition.z - origin.z, d.size.z, d.alphamapHeight());
    int best = 0;
    // The strict comparison keeps the lower index on a tie: weights 0.2, 0.4, 0.4 give layer 1.
    for (int layer = 1; layer < d.alphamapLayers(); ++layer)
        if (d.GetAlphamap(row, column, layer) > d.GetAlphamap(row, column, best)) best = layer;
    return best;
}

} // namespace engine
