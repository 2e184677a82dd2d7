#pragma once
// Base of every collider. A collider moves with the nearest enabled Rigidbody on its object
// or above it; without one it is static. A trigger collider reports overlaps instead of
// pushing back. Geometry fields may change at run time: the physics notices the change at the
// next step and rebuilds the shape.
#include <array>
#include <string>

#include "platform/core/Component.h"
#include "platform/physics/PhysicMaterial.h"

namespace engine {

class Rigidbody;
struct ColliderEntry;

class Collider : public Component {
public:
    bool isTrigger = false;
    // Name in the physic material table; "" is the default material.
    std::string material;

    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    const PhysicMaterial& sharedMaterial() const { return PhysicMaterials::Find(material); }

    void OnEnable() override;
    void OnDisable() override;
    ~Collider() override;

    // A few numbers that change whenever the geometry does (the physics compares them each
    // step to notice a change).
    using ShapeKey = std::array<float, 8>;
    virtual ShapeKey Key() const = 0;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;
    ColliderEntry* entry_ = nullptr;
};

} // namespace engine
