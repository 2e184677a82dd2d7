/*
 * Finds the tagged player through the current world and asks a component's own world whether it is
 * drawn, so that cameras can skip useless placing.
 */
#include "presentation/CameraTarget.h"

#include "platform/core/World.h"

namespace Tolvex {

bool FindPlayerTarget(engine::Ref<engine::GameObject>& target) {
    if (target) return false;
    engine::World* world = engine::World::Current();
    engine::GameObject* player = world ? world->FindWithTag("Player") : nullptr;
    if (!player) return false;
    target = player;
    return true;
}

bool Unseen(const engine::Component& component) {
    const engine::World* world = component.gameObject().world();
    // A component without a world counts as seen, so its callback carries on.
    return world && !world->drawn();
}

bool RestIfUnseen(engine::Component& component) {
    if (!Unseen(component)) return false;
    component.RestWhileUndrawn();
    return true;
}

} // namespace Tolvex
