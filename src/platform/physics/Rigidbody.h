#pragma once
// A simulated body. Its colliders are the enabled colliders on its object and below it (down
// to any other body). Fields may be changed at any time and take effect at the next step.
// The body's pose is the object's transform: the physics writes it back after each step, and
// a transform moved by game code teleports the body there (velocity kept).
#include "platform/core/Component.h"
#include "platform/core/Mathf.h"
#include "platform/physics/PhysicsTypes.h"

namespace engine {

struct BodyEntry;

class Rigidbody final : public Component {
public:
    float mass = 1;
    float drag = 0;           // linear velocity falls by 1 / (1 + drag dt) each step
    float angularDrag = 0.05f;
    bool useGravity = true;
    // Moved only by game code (MovePosition, MoveRotation, the transform); pushes dynamic
    // bodies but is not pushed.
    bool isKinematic = false;
    float maxAngularVelocity = 7; // radians per second
    int constraints = RigidbodyConstraints::None;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
    // In the object's frame (rotation without scale), used when automaticCenterOfMass is off.
    Vector3 centerOfMass{0, 0, 0};
    bool automaticCenterOfMass = true;

    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const; // radians per second, world axes
    void SetAngularVelocity(Vector3 w);

    // The body's pose (the object's position and rotation).
    Vector3 position() const;
    Quaternion rotation() const;
    // Teleports at once, object included.
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    // Moves the body at the next step: a kinematic body travels there (pushing what it meets),
    // a dynamic one is placed there.
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion q);

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 localTorque, ForceMode mode = ForceMode::Force);

    Vector3 GetPointVelocity(Vector3 worldPoint) const;
    Vector3 GetRelativePointVelocity(Vector3 localPoint) const;
    Vector3 worldCenterOfMass() const;
    // Sets centerOfMass and turns the automatic centre off.
    void SetCenterOfMass(Vector3 local);
    void ResetCenterOfMass();
    // Diagonal of the inertia tensor in the object's frame (kg m^2), from the colliders.
    Vector3 inertiaTensor() const;

    void OnEnable() override;
    void OnDisable() override;
    ~Rigidbody() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;
    BodyEntry* entry_ = nullptr;
    // Kept while the body is outside a simulation, handed to it on entry.
    Vector3 pendingVelocity_{0, 0, 0};
    Vector3 pendingAngularVelocity_{0, 0, 0};
};

} // namespace engine
