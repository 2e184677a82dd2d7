#pragma once
// A slow turn around the player's car, for the starting grid and showcases. It runs on unscaled
// time, so it keeps turning while the game is paused.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace Tolvex {

class OrbitAroundCamera : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    float distance = 7;
    float height = 1;
    float rotateSpeed = 5; // degrees per second
    float x = 0;

    void Update() override;
    void LateUpdate() override;
};

} // namespace Tolvex
