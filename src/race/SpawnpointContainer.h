#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Mathf.h"

namespace Tolvex {

// Marks the parent of the grid slots; the race manager takes its descendants as the slots.
// The fields only help whoever lays out the grid.
class SpawnpointContainer : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> spawnpoints;
    engine::Color spawnpointColor{1, 0, 0, 0.5f};
};

} // namespace Tolvex
