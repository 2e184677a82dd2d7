#pragma once
#include "platform/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
public:
    Vector3 center{0, 0, 0}; // in the object's local space
    Vector3 size{1, 1, 1};   // full extents, scaled by the object's scale

    ShapeKey Key() const override { return {center.x, center.y, center.z, size.x, size.y, size.z, 0, 0}; }
};

} // namespace engine
