#pragma once
#include "platform/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
public:
    Vector3 center{0, 0, 0};
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // axis of the capsule: 0 = x, 1 = y, 2 = z

    ShapeKey Key() const override {
        return {center.x, center.y, center.z, radius, height, static_cast<float>(direction), 0, 0};
    }
};

} // namespace engine
