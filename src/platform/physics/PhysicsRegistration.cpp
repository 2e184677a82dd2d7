/*
 * Binds the physics enumerations, records and components to the field registry by pairing each
 * field name with a member pointer. Names of enumeration values go in first, then the plain
 * records, then the components. Most colliders start from one shared template that adds the fields
 * of their common base, and the returned builder is chained for their own. The values bound here
 * are the ones the physics world compares or reads when it syncs and builds shapes.
 */
#include "platform/physics/PhysicsRegistration.h"

#include "platform/core/Registry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/Terrain.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/physics/WheelCollider.h"

namespace engine {

namespace {

// Starts the entry for T and returns the builder, so the caller can chain further fields. A
// pointer to a base member has the base as its class; the casts turn it into a member of T, which
// compiles only when T derives from Collider.
template <typename T> TypeBuilder<T> ColliderType(const char* name) {
    return Registry::Get()
        .Component<T>(name)
        .Field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger))
        .Field("material", static_cast<std::string T::*>(&Collider::material));
}

} // namespace

void RegisterPhysicsTypes() {
    // The names follow the order of the enumerators: Discrete is 0, Continuous is 1.
    EnumNames::Declare(typeid(CollisionDetectionMode), {"Discrete", "Continuous"});
    EnumNames::Declare(typeid(PhysicMaterialCombine), {"Average", "Minimum", "Multiply", "Maximum"});

    Registry& r = Registry::Get();
    r.Record<JointSpring>("JointSpring")
        .Field("spring", &JointSpring::spring)
        .Field("damper", &JointSpring::damper)
        .Field("targetPosition", &JointSpring::targetPosition);
    r.Record<WheelFrictionCurve>("WheelFrictionCurve")
        .Field("extremumSlip", &WheelFrictionCurve::extremumSlip)
        .Field("extremumValue", &WheelFrictionCurve::extremumValue)
        .Field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip)
        .Field("asymptoteValue", &WheelFrictionCurve::asymptoteValue)
        .Field("stiffness", &WheelFrictionCurve::stiffness);
    r.Record<PhysicMaterial>("PhysicMaterial")
        .Field("name", &PhysicMaterial::name)
        .Field("dynamicFriction", &PhysicMaterial::dynamicFriction)
        .Field("staticFriction", &PhysicMaterial::staticFriction)
        .Field("bounciness", &PhysicMaterial::bounciness)
        .Field("frictionCombine", &PhysicMaterial::frictionCombine)
        .Field("bounceCombine", &PhysicMaterial::bounceCombine);

    // A value changed after the body has joined takes effect at the next sync. Changing the mass,
    // isKinematic or the detection mode rebuilds the whole body, while drag is just copied. The
    // constraints are a bit mask: freezing rotation about X and Z is 16 + 64 = 80.
    r.Component<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
        .Field("constraints", &Rigidbody::constraints)
        .Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode)
        .Field("centerOfMass", &Rigidbody::centerOfMass)
        .Field("automaticCenterOfMass", &Rigidbody::automaticCenterOfMass);
    ColliderType<BoxCollider>("BoxCollider").Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
    ColliderType<SphereCollider>("SphereCollider")
        .Field("center", &SphereCollider::center)
        .Field("radius", &SphereCollider::radius);
    // The height runs from tip to tip, caps included. A direction of 0, 1 or 2 means the X, Y or Z
    // axis.
    ColliderType<CapsuleCollider>("CapsuleCollider")
        .Field("center", &CapsuleCollider::center)
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
    // Meshes and height fields come from asset data, not from scene fields.
    ColliderType<MeshCollider>("MeshCollider").Field("convex", &MeshCollider::convex);
    ColliderType<TerrainCollider>("TerrainCollider");
    r.Component<Terrain>("Terrain");
    // Skips ColliderType, so a wheel offers neither isTrigger nor material; the physics world
    // never treats one as a trigger.
    r.Component<WheelCollider>("WheelCollider")
        .Field("center", &WheelCollider::center)
        .Field("radius", &WheelCollider::radius)
        .Field("mass", &WheelCollider::mass)
        .Field("wheelDampingRate", &WheelCollider::wheelDampingRate)
        .Field("suspensionDistance", &WheelCollider::suspensionDistance)
        .Field("forceAppPointDistance", &WheelCollider::forceAppPointDistance)
        .Field("suspensionSpring", &WheelCollider::suspensionSpring)
        .Field("forwardFriction", &WheelCollider::forwardFriction)
        .Field("sidewaysFriction", &WheelCollider::sidewaysFriction)
        .Field("motorTorque", &WheelCollider::motorTorque)
        .Field("brakeTorque", &WheelCollider::brakeTorque)
        .Field("steerAngle", &WheelCollider::steerAngle);
}

} // namespace engine
