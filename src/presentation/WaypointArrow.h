#pragma once
// Turns the scene's "WaypointArrow" object towards the player's next route node while the race
// runs. Sits on the player's racer, next to its Statistics.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace Tolvex {

class Statistics;

class WaypointArrow : public engine::Component {
public:
    engine::Ref<Statistics> _stats;
    engine::Ref<engine::GameObject> waypointArrow;
    float rotateSpeed = 2;
    bool show = true;

    void Start() override;
    void Update() override;
};

} // namespace Tolvex
