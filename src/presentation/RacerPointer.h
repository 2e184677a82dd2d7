#pragma once
// A marker high over a racer for the top-down minimap: it follows the racer across the ground
// and turns with its heading, at a height fixed when the race begins.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace Tolvex {

class RacerPointer : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    float height = 25;
    float wantedHeight = 0;

    void Start() override;
    void Update() override;
};

} // namespace Tolvex
