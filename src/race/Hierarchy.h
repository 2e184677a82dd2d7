#pragma once
#include <vector>

#include "platform/core/GameObject.h"

namespace Tolvex {

// Every object below `container` (not the container itself), depth first in stored order: the
// order in which a track lists its route nodes and grid slots.
std::vector<engine::GameObject*> Descendants(const engine::GameObject* container);

} // namespace Tolvex
