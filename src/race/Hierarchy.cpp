/*
 * Collects the objects under a container by walking its hierarchy and leaving out the container; a
 * null container gives an empty list.
 */
#include "race/Hierarchy.h"

namespace Tolvex {

std::vector<engine::GameObject*> Descendants(const engine::GameObject* container) {
    std::vector<engine::GameObject*> out;
    if (!container) return out;
    container->VisitHierarchy([&](const engine::GameObject& o) {
        if (&o != container) out.push_back(const_cast<engine::GameObject*>(&o));
        return true;
    });
    return out;
}

} // namespace Tolvex
