#pragma once
// Keeps the top-down minimap camera over the player's car, turned with it when asked.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace Tolvex {

class MinimapFollowTarget : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    float height = 100;
    bool followPosition = false;
    bool followRotation = false;

    void Update() override;
    void LateUpdate() override;
};

} // namespace Tolvex
