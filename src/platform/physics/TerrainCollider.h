#pragma once
// The collision surface of a height-field terrain. Without data of its own it takes the data of
// the Terrain on the same object.
#include <memory>

#include "platform/physics/Collider.h"
#include "platform/physics/TerrainData.h"

namespace engine {

class TerrainCollider final : public Collider {
public:
    std::shared_ptr<TerrainData> terrainData;

    // The data in use: its own, else its Terrain's; null when there is none.
    std::shared_ptr<TerrainData> data() const;
    ShapeKey Key() const override;
};

} // namespace engine
