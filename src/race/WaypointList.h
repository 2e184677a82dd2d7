#pragma once
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace Tolvex {

class WaypointCircuit;

// The route's nodes in driving order, as the scene lists them.
struct WaypointList {
    using IsRecord = void;

    engine::Ref<WaypointCircuit> circuit;
    std::vector<engine::Ref<engine::GameObject>> items;
};

} // namespace Tolvex
