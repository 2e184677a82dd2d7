/*
 * Motion calls act on the Bullet body while entry_ is set; without it, velocities wait in pending
 * fields and poses go straight to the transform. Forces, torques and move targets do not reach
 * Bullet here: they gather in the entry, so several calls add up. Forces and torques given without
 * an entry, or while kinematic, are dropped, not kept for later. Offsets for torque and point
 * velocity run from the body's centre of mass in world axes.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Transform.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

namespace {
btVector3 RelativeToCom(const BodyEntry& b, Vector3 worldPoint) {
    return ToBt(worldPoint) - b.body->getCenterOfMassPosition();
}
} // namespace

void Rigidbody::OnEnable() { PhysicsWorld::Join(*this); }
void Rigidbody::OnDisable() { PhysicsWorld::Leave(*this); }
Rigidbody::~Rigidbody() { PhysicsWorld::Leave(*this); }

Vector3 Rigidbody::velocity() const { return entry_ ? FromBt(entry_->body->getLinearVelocity()) : pendingVelocity_; }

void Rigidbody::SetVelocity(Vector3 v) {
    if (entry_) entry_->body->setLinearVelocity(ToBt(v));
    else pendingVelocity_ = v;
}

Vector3 Rigidbody::angularVelocity() const {
    return entry_ ? FromBt(entry_->body->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    if (entry_) entry_->body->setAngularVelocity(ToBt(w));
    else pendingAngularVelocity_ = w;
}

Vector3 Rigidbody::position() const { return transform().position(); }
Quaternion Rigidbody::rotation() const { return transform().rotation(); }
void Rigidbody::SetPosition(Vector3 p) { transform().SetPosition(p); }
void Rigidbody::SetRotation(Quaternion q) { transform().SetRotation(q); }

void Rigidbody::MovePosition(Vector3 p) {
    if (!entry_) {
        transform().SetPosition(p);
        return;
    }
    // Just the target is recorded, so the transform reads the old position after this call, and a
    // second call replaces the first target.
    entry_->hasMovePosition = true;
    entry_->movePosition = p;
}

void Rigidbody::MoveRotation(Quaternion q) {
    if (!entry_) {
        transform().SetRotation(q);
        return;
    }
    entry_->hasMoveRotation = true;
    entry_->moveRotation = Quat::Normalize(q);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (!entry_ || isKinematic) return;
    switch (mode) {
    case ForceMode::Force: entry_->force += force; break;
    // Scaled by the mass at the time of the call: an acceleration of 2 on a mass of 1000 adds a
    // force of 2000.
    case ForceMode::Acceleration: entry_->force += force * mass; break;
    case ForceMode::Impulse: entry_->impulse += force; break;
    case ForceMode::VelocityChange: entry_->velocityChange += force; break;
    }
}

void Rigidbody::AddRelativeForce(Vector3 localForce, ForceMode mode) {
    AddForce(transform().rotation() * localForce, mode);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode) {
    if (!entry_ || isKinematic) return;
    const Vector3 r = FromBt(RelativeToCom(*entry_, worldPoint));
    // Plain forces are the common kind (anti-roll bars push at both wheels every step).
    if (mode == ForceMode::Force) {
        entry_->force += force;
        // A force (0, 0, 10) at an arm of (1, 0, 0) adds the torque (0, -10, 0).
        entry_->torque += Vec::Cross(r, force);
        return;
    }
    AddForce(force, mode);
    AddTorque(Vec::Cross(r, force), mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (!entry_ || isKinematic) return;
    switch (mode) {
    case ForceMode::Force: entry_->torque += torque; break;
    case ForceMode::Acceleration: {
        // Torque that gives this angular acceleration, from the inertia about the body's axes.
        const Quaternion q = transform().rotation();
        // The inertia holds one value per body axis, so the torque is turned into those axes,
        // scaled and turned back. With inertia (1, 2, 3) and a quarter turn about y, (1, 0, 0)
        // lies along the body's z and comes back as (3, 0, 0).
        const Vector3 local = Quat::Inverse(q) * torque;
        entry_->torque += q * (local * entry_->inertia);
        break;
    }
    case ForceMode::Impulse: entry_->angularImpulse += torque; break;
    case ForceMode::VelocityChange: entry_->angularVelocityChange += torque; break;
    }
}

void Rigidbody::AddRelativeTorque(Vector3 localTorque, ForceMode mode) {
    AddTorque(transform().rotation() * localTorque, mode);
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    if (!entry_) return pendingVelocity_ + Vec::Cross(pendingAngularVelocity_, worldPoint - worldCenterOfMass());
    return FromBt(entry_->body->getVelocityInLocalPoint(RelativeToCom(*entry_, worldPoint)));
}

Vector3 Rigidbody::GetRelativePointVelocity(Vector3 localPoint) const {
    return GetPointVelocity(transform().TransformPoint(localPoint));
}

Vector3 Rigidbody::worldCenterOfMass() const {
    // A dirty entry is answered like a missing one, from the transform and the fields; the
    // automatic centre is then the transform's own position.
    if (entry_ && !entry_->dirty) return FromBt(entry_->body->getCenterOfMassPosition());
    return transform().position() + transform().rotation() * (automaticCenterOfMass ? Vector3(0) : centerOfMass);
}

void Rigidbody::SetCenterOfMass(Vector3 local) {
    centerOfMass = local;
    // Even a zero offset counts as chosen, until ResetCenterOfMass.
    automaticCenterOfMass = false;
}

void Rigidbody::ResetCenterOfMass() { automaticCenterOfMass = true; }

// Zero means there is no entry yet, so callers must not divide by it unchecked.
Vector3 Rigidbody::inertiaTensor() const { return entry_ ? entry_->inertia : Vector3(0); }

} // namespace engine
