#include "platform/physics/Collider.h"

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

void Collider::OnEnable() { PhysicsWorld::Join(*this); }
void Collider::OnDisable() { PhysicsWorld::Leave(*this); }
// Normally gone already (OnDisable runs before destruction); this covers objects freed without
// their callbacks.
Collider::~Collider() { PhysicsWorld::Leave(*this); }

} // namespace engine
