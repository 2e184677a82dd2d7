#include "platform/physics/Collider.h"

#include "platform/core/World.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

Rigidbody* Collider::attachedRigidbody() const {
    if (entry_) return entry_->body ? entry_->body->rb : nullptr;
    // Not simulated (yet): the body it would move with.
    for (GameObject* o = &gameObject(); o; o = o->parent())
        if (auto* rb = o->GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::OnEnable() {
    if (World* w = gameObject().world()) PhysicsWorld::Of(*w).Add(*this);
}

void Collider::OnDisable() {
    if (!entry_) return;
    if (World* w = gameObject().world())
        if (auto* p = w->GetModule<PhysicsWorld>()) p->Remove(*this);
}

Collider::~Collider() {
    // Normally gone already (OnDisable runs before destruction); this covers objects freed
    // without their callbacks.
    if (entry_)
        if (World* w = gameObject().world())
            if (auto* p = w->GetModule<PhysicsWorld>()) p->Remove(*this);
}

} // namespace engine
