#pragma once
#include "platform/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
public:
    Vector3 center{0, 0, 0};
    float radius = 0.5f; // scaled by the largest component of the object's scale

    ShapeKey Key() const override { return {center.x, center.y, center.z, radius, 0, 0, 0, 0}; }
};

} // namespace engine
