#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/SceneManager.h"

namespace engine {

namespace {

btScalar CombineFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return PhysicMaterial::Combine(static_cast<PhysicMaterialCombine>(std::max(a->getUserIndex(), 0)),
                                   static_cast<PhysicMaterialCombine>(std::max(b->getUserIndex(), 0)), a->getFriction(),
                                   b->getFriction());
}

btScalar CombineRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return PhysicMaterial::Combine(static_cast<PhysicMaterialCombine>(std::max(a->getUserIndex2(), 0)),
                                   static_cast<PhysicMaterialCombine>(std::max(b->getUserIndex2(), 0)),
                                   a->getRestitution(), b->getRestitution());
}

void ApplyMaterial(btCollisionObject& o, const Collider* c) {
    const PhysicMaterial& m = c ? c->sharedMaterial() : PhysicMaterials::Default();
    o.setFriction(m.dynamicFriction);
    o.setRestitution(m.bounciness);
    o.setUserIndex(static_cast<int>(m.frictionCombine));
    o.setUserIndex2(static_cast<int>(m.bounceCombine));
}

btTransform PoseOf(const Transform& t) { return ToBt(t.position(), t.rotation()); }

// ChainVersion of a body's transform, following each link (see Transform::Follow).
std::uint32_t FollowedChainVersion(const Transform& t) {
    std::uint32_t v = 0;
    for (const Transform* p = &t; p; p = p->parent()) {
        p->Follow();
        v = v * 31u + p->version();
    }
    return v;
}

// The identity matrix itself, not one made from the identity quaternion (the same numbers):
// a body's object pose is taken through this every step.
btTransform Offset(Vector3 v) { return btTransform(btMatrix3x3::getIdentity(), ToBt(v)); }

bool SameKey(const Collider::ShapeKey& a, const Collider::ShapeKey& b) {
    return std::memcmp(a.data(), b.data(), sizeof(a)) == 0;
}

// Whether the fields of a box or a wheel still hold the key it was built from, read in place:
// Sync asks this of every collider every step, and building the key costs more than the answer.
bool SameFields(const void* fields, const float* key, std::size_t count) {
    return std::memcmp(fields, key, count * sizeof(float)) == 0;
}

bool KeyUnchanged(const ColliderEntry& e) {
    if (e.box) {
        const auto* b = static_cast<const BoxCollider*>(e.collider);
        return SameFields(&b->center, &e.key[0], 3) && SameFields(&b->size, &e.key[3], 3);
    }
    if (const WheelCollider* w = e.wheel)
        return SameFields(&w->center, &e.key[0], 3) && SameFields(&w->radius, &e.key[3], 1) &&
               SameFields(&w->suspensionDistance, &e.key[4], 1);
    return SameKey(e.collider->Key(), e.key);
}

// Parent, layer, trigger flag and shape as CheckCollider last saw them (nearly always).
// `parentsAsSeen`: no object has changed parent since they were last seen.
bool AsLastSeen(const ColliderEntry& e, bool parentsAsSeen) {
    const GameObject& o = *e.gameObject;
    return o.layer == e.layer && (parentsAsSeen || o.parent() == e.parent) &&
           (!e.wheel && e.collider->isTrigger) == e.trigger && KeyUnchanged(e);
}

float ValidMass(const Rigidbody& rb) {
    if (std::isfinite(rb.mass) && rb.mass > 0) return rb.mass;
    Log::Error("Rigidbody on '" + rb.gameObject().Path() + "' needs a positive mass; using 1");
    return 1;
}

// Principal moments of a set of shapes about `com`, each shape weighing its share of the
// volume (inertia about parallel axes, axes of the object's frame).
Vector3 CompoundInertia(const std::vector<ColliderEntry*>& children, float mass) {
    float totalVolume = 0;
    for (const ColliderEntry* e : children) totalVolume += e->volume;
    Vector3 inertia(0, 0, 0);
    for (const ColliderEntry* e : children) {
        const float m = totalVolume > 0 ? mass * e->volume / totalVolume : mass / children.size();
        btVector3 local;
        e->shape->calculateLocalInertia(m, local);
        // The shape's own axes are taken as aligned with the body's: the offset dominates.
        const btVector3 d = e->localPose.getOrigin();
        inertia += FromBt(local) + m * Vector3(d.y() * d.y() + d.z() * d.z(), d.x() * d.x() + d.z() * d.z(),
                                               d.x() * d.x() + d.y() * d.y());
    }
    return inertia;
}

} // namespace

// ---- helpers shared by the physics sources ---------------------------------------------------

std::uint32_t ChainVersion(const Transform& t) { return ChainVersion(t, nullptr); }

std::uint32_t ChainVersion(const Transform& t, const Transform* stop) {
    std::uint32_t v = 0;
    for (const Transform* p = &t; p && p != stop; p = p->parent()) v = v * 31u + p->version();
    return v;
}

btTransform BodyEntry::ObjectPose() const {
    // Offset(-comLocal) with the identity spelt out, so that the compiler drops its products
    // by one (exact) from the per-step product.
    return body->getWorldTransform() * btTransform(btMatrix3x3(1, 0, 0, 0, 1, 0, 0, 0, 1), ToBt(-comLocal));
}

bool PairFilter::Allowed(const ObjectTag& a, const ObjectTag& b) {
    if (!a.solid || !b.solid) return false;
    if (a.body && a.body == b.body) return false;
    if (a.trigger && b.trigger) return false;
    if (!(a.dynamic || b.dynamic || (a.trigger != b.trigger && (a.moving || b.moving)))) return false;
    return (a.collides & b.layers) != 0;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    return Allowed(TagOf(static_cast<btCollisionObject*>(p0->m_clientObject)),
                   TagOf(static_cast<btCollisionObject*>(p1->m_clientObject)));
}

// ---- the simulation -----------------------------------------------------------------------

PhysicsWorldImpl::PhysicsWorldImpl() {
    dynamics.setGravity(btVector3(0, -9.81f, 0));
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // Static colliders are refreshed by hand when moved; only moving objects need new boxes.
    dynamics.setForceUpdateAllAabbs(false);
    dynamics.setWorldUserInfo(&rays);
    gCalculateCombinedFrictionCallback = &CombineFriction;
    gCalculateCombinedRestitutionCallback = &CombineRestitution;
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
    for (auto& b : bodies) {
        RemoveFromWorld(*b);
        b->rb->entry_ = nullptr;
    }
    for (auto& e : colliders) {
        RemoveObject(*e);
        if (e->wheel) e->wheel->state().body = nullptr;
        e->collider->entry_ = nullptr;
    }
}

BodyEntry* PhysicsWorldImpl::FindEntry(const Rigidbody& rb) const { return rb.entry_; }
ColliderEntry* PhysicsWorldImpl::FindEntry(const Collider& c) const { return c.entry_; }

void PhysicsWorldImpl::RemoveObject(ColliderEntry& e) {
    rays.Invalidate();
    // The rooms are kept by object address, which a new object may take over.
    if (e.object && !e.body)
        for (auto& b : bodies) b->clearances.Clear();
    if (e.object && e.inWorld) dynamics.removeCollisionObject(e.object.get());
    e.inWorld = false;
    e.object.reset();
}

void PhysicsWorldImpl::AddToWorld(BodyEntry& b) {
    if (b.inWorld) return;
    rays.Invalidate();
    dynamics.addRigidBody(b.body.get(), 1, -1);
    b.body->setActivationState(DISABLE_DEACTIVATION);
    b.body->setGravity(b.gravity && !b.kinematic ? dynamics.getGravity() : btVector3(0, 0, 0));
    b.inWorld = true;
    for (ColliderEntry* t : b.triggers)
        if (t->object && !t->inWorld) {
            dynamics.addCollisionObject(t->object.get(), 1, -1);
            t->object->setActivationState(DISABLE_DEACTIVATION);
            t->inWorld = true;
        }
}

void PhysicsWorldImpl::RemoveFromWorld(BodyEntry& b) {
    rays.Invalidate();
    if (b.inWorld) dynamics.removeRigidBody(b.body.get());
    b.inWorld = false;
    for (ColliderEntry* t : b.triggers) RemoveObject(*t);
}

void PhysicsWorldImpl::RemoveBody(Rigidbody& rb) {
    BodyEntry* b = rb.entry_;
    if (!b) return;
    RemoveFromWorld(*b);
    rb.pendingVelocity_ = FromBt(b->body->getLinearVelocity());
    rb.pendingAngularVelocity_ = FromBt(b->body->getAngularVelocity());
    for (auto& e : colliders)
        if (e->body == b) {
            RemoveObject(*e);
            contacts.Forget(*e->collider);
            e->body = nullptr;
            e->needsBuild = true;
            if (e->wheel) e->wheel->state().body = nullptr;
        }
    rb.entry_ = nullptr;
    structureChanged = true;
    bodies.erase(std::find_if(bodies.begin(), bodies.end(), [&](auto& p) { return p.get() == b; }));
    reattach = true;
}

void PhysicsWorldImpl::RemoveCollider(Collider& c) {
    ColliderEntry* e = c.entry_;
    if (!e) return;
    Detach(*e);
    RemoveObject(*e);
    contacts.Forget(c);
    c.entry_ = nullptr;
    structureChanged = true;
    colliders.erase(std::find_if(colliders.begin(), colliders.end(), [&](auto& p) { return p.get() == e; }));
}

void PhysicsWorldImpl::Detach(ColliderEntry& e) {
    BodyEntry* b = e.body;
    if (!b) return;
    // Neither the compound nor the body's lists may keep a collider that leaves it.
    if (e.shape && !e.trigger && !e.wheel) b->compound->removeChildShape(e.shape.get());
    for (auto* list : {&b->children, &b->triggers, &b->wheels}) std::erase(*list, &e);
    b->dirty = true;
    e.body = nullptr;
    if (e.wheel) e.wheel->state().body = nullptr;
}

void PhysicsWorldImpl::Reattach() {
    reattach = false;
    for (auto& e : colliders) {
        BodyEntry* owner = nullptr;
        for (GameObject* o = &e->collider->gameObject(); o && !owner; o = o->parent())
            if (auto* rb = o->GetComponent<Rigidbody>()) owner = rb->entry_;
        if (owner == e->body) continue;
        Detach(*e);
        RemoveObject(*e);
        contacts.Forget(*e->collider);
        e->body = owner;
        e->needsBuild = true;
        if (owner) owner->dirty = true;
        else if (e->wheel)
            Log::Warning("Wheel collider on '" + e->collider->gameObject().Path() + "' has no rigidbody to carry");
    }
}

void PhysicsWorldImpl::CheckCollider(ColliderEntry& e, bool poses) {
    Collider& c = *e.collider;
    if (c.gameObject().parent() != e.parent) {
        e.parent = c.gameObject().parent();
        reattach = true;
    }
    const bool trigger = !e.wheel && c.isTrigger;
    const Collider::ShapeKey key = c.Key();
    if (trigger != e.trigger || !SameKey(key, e.key)) {
        if (e.body && e.shape && !e.trigger && !e.wheel) e.body->compound->removeChildShape(e.shape.get());
        e.trigger = trigger;
        e.key = key;
        e.needsBuild = true;
        if (e.body) e.body->dirty = true;
    }
    const int layer = c.gameObject().layer;
    if (layer != e.layer) {
        e.layer = layer;
        if (e.body) e.body->layersDirty = true;
        else if (e.inWorld) {
            e.tag.layers = 1u << (layer & 31);
            e.tag.collides = Layers::CollisionMask(layer);
            dynamics.refreshBroadphaseProxy(e.object.get());
            rays.Moved();
            // Its new proxy has the bare box: awake, it takes the contact margin at the next
            // step, as a new static does, and then settles again.
            e.object->setActivationState(ACTIVE_TAG);
            staticsAwake = true;
        }
    }
    if (e.body || e.wheel) return;
    if (poses) {
        std::uint32_t version = 0;
        for (const Transform* p = &c.transform(); p; p = p->parent()) {
            p->Watch();
            version = version * 31u + p->version();
        }
        if (version != e.chainVersion && !e.needsBuild) {
            if (c.transform().lossyScale() != e.builtScale) {
                e.needsBuild = true;
            } else if (e.inWorld) {
                e.object->setWorldTransform(PoseOf(c.transform()) * e.shapeOffset);
                dynamics.updateSingleAabb(e.object.get());
                rays.Invalidate();
            }
        }
        e.chainVersion = version;
    }
    if (e.needsBuild) BuildStatic(e);
}

void PhysicsWorldImpl::BuildStatic(ColliderEntry& e) {
    RemoveObject(e);
    e.needsBuild = false;
    if (!BuildShape(e, false)) return;
    const Collider& c = *e.collider;
    e.builtScale = c.transform().lossyScale();
    e.object = std::make_unique<btCollisionObject>();
    e.object->setCollisionShape(e.shape.get());
    e.object->setWorldTransform(PoseOf(c.transform()) * e.shapeOffset);
    e.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                (e.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    ApplyMaterial(*e.object, &c);
    e.tag = ObjectTag{};
    e.tag.collider = &e;
    e.tag.trigger = e.trigger;
    e.tag.layers = 1u << (e.layer & 31);
    e.tag.collides = Layers::CollisionMask(e.layer);
    e.object->setUserPointer(&e.tag);
    dynamics.addCollisionObject(e.object.get(), 1, -1);
    e.inWorld = true;
    staticsAwake = true;
}

void PhysicsWorldImpl::RefreshLayers(BodyEntry& b) {
    b.layersDirty = false;
    std::uint32_t layers = 0, collides = 0;
    for (const ColliderEntry* e : b.children) {
        layers |= 1u << (e->layer & 31);
        collides |= Layers::CollisionMask(e->layer);
    }
    if (layers != b.tag.layers || collides != b.tag.collides) {
        b.tag.layers = layers;
        b.tag.collides = collides;
        if (b.inWorld) {
            dynamics.refreshBroadphaseProxy(b.body.get());
            rays.Moved();
        }
    }
    for (ColliderEntry* t : b.triggers) {
        const std::uint32_t l = 1u << (t->layer & 31);
        if (l == t->tag.layers) continue;
        t->tag.layers = l;
        t->tag.collides = Layers::CollisionMask(t->layer);
        if (t->inWorld) {
            dynamics.refreshBroadphaseProxy(t->object.get());
            rays.Moved();
        }
    }
}

void PhysicsWorldImpl::Rebuild(BodyEntry& b) {
    RemoveFromWorld(b);
    b.clearances.Clear();
    Rigidbody& rb = *b.rb;
    b.children.clear();
    b.triggers.clear();
    b.wheels.clear();
    for (auto& e : colliders)
        if (e->body == &b) (e->wheel ? b.wheels : e->trigger ? b.triggers : b.children).push_back(e.get());

    const btTransform object = PoseOf(rb.transform());
    const btTransform toObject = object.inverse();
    std::vector<btTransform> inObject;
    std::vector<ColliderEntry*> solid;
    for (ColliderEntry* e : b.children) {
        if (e->needsBuild || !e->shape) {
            e->needsBuild = false;
            if (!BuildShape(*e, true)) {
                e->shape.reset();
                continue;
            }
        }
        solid.push_back(e);
        inObject.push_back(toObject * PoseOf(e->collider->transform()) * e->shapeOffset);
    }
    b.children = solid;

    Vector3 com(0, 0, 0);
    if (!rb.automaticCenterOfMass) {
        com = rb.centerOfMass;
    } else if (!solid.empty()) {
        float total = 0;
        Vector3 sum(0, 0, 0);
        for (std::size_t i = 0; i < solid.size(); ++i) {
            btVector3 mn, mx;
            solid[i]->shape->getAabb(inObject[i], mn, mx);
            const float w = std::max(solid[i]->volume, 1e-6f);
            sum += w * FromBt((mn + mx) * 0.5f);
            total += w;
        }
        com = sum / total;
    }
    b.comLocal = com;

    b.compound = std::make_unique<btCompoundShape>(false);
    b.localBoxOf = nullptr; // a new compound may take the old one's address
    for (std::size_t i = 0; i < solid.size(); ++i) {
        solid[i]->localPose = Offset(-com) * inObject[i];
        solid[i]->childIndex = static_cast<int>(i);
        b.compound->addChildShape(solid[i]->localPose, solid[i]->shape.get());
    }
    const float mass = ValidMass(rb);
    if (solid.empty()) {
        b.compound->addChildShape(btTransform::getIdentity(), b.placeholder.get());
        b.inertia = Vector3(0.1f * mass);
    } else {
        b.inertia = CompoundInertia(solid, mass);
    }

    for (ColliderEntry* t : b.triggers) {
        RemoveObject(*t);
        t->needsBuild = false;
        if (!BuildShape(*t, true)) continue;
        t->localPose = Offset(-com) * toObject * PoseOf(t->collider->transform()) * t->shapeOffset;
        t->object = std::make_unique<btCollisionObject>();
        t->object->setCollisionShape(t->shape.get());
        t->object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        t->tag = ObjectTag{};
        t->tag.collider = t;
        t->tag.body = &b;
        t->tag.trigger = true;
        t->tag.moving = true;
        t->tag.layers = 1u << (t->layer & 31);
        t->tag.collides = Layers::CollisionMask(t->layer);
        t->object->setUserPointer(&t->tag);
    }

    b.body->setCollisionShape(b.compound.get());
    ApplyMaterial(*b.body, solid.empty() ? nullptr : solid.front()->collider);
    b.mass = rb.mass;
    b.kinematic = rb.isKinematic;
    b.automaticCom = rb.automaticCenterOfMass;
    b.com = rb.centerOfMass;
    b.gravity = rb.useGravity;
    int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    if (b.kinematic) b.body->setMassProps(0, btVector3(0, 0, 0));
    else b.body->setMassProps(mass, ToBt(b.inertia));
    b.body->updateInertiaTensor();
    const btTransform pose = object * Offset(com);
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    for (ColliderEntry* t : b.triggers)
        if (t->object) t->object->setWorldTransform(pose * t->localPose);

    b.tag.body = &b;
    b.tag.collider = nullptr;
    b.tag.dynamic = !b.kinematic;
    b.tag.moving = true;
    b.tag.solid = !solid.empty();
    b.tag.layers = ~0u; // forces the refresh below to store the real bits
    b.body->setUserPointer(&b.tag);
    RefreshLayers(b);

    b.detection = rb.collisionDetectionMode;
    b.constraints = -1; // applied by SyncBody
    PrepareWheels(b);
    AddToWorld(b);
    b.dirty = false;
    b.chainVersion = FollowedChainVersion(rb.transform());
}

void PhysicsWorldImpl::SyncBody(BodyEntry& b, bool poseAsSeen) {
    Rigidbody& rb = *b.rb;
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.maxAngularVelocity = rb.maxAngularVelocity;
    if (rb.mass != b.mass || rb.isKinematic != b.kinematic || rb.automaticCenterOfMass != b.automaticCom ||
        (!rb.automaticCenterOfMass && rb.centerOfMass != b.com) || rb.collisionDetectionMode != b.detection)
        b.dirty = true;
    if (b.dirty) Rebuild(b);
    if (b.layersDirty) RefreshLayers(b);
    if (rb.useGravity != b.gravity) {
        b.gravity = rb.useGravity;
        b.body->setGravity(b.gravity && !b.kinematic ? dynamics.getGravity() : btVector3(0, 0, 0));
    }
    if (rb.constraints != b.constraints) {
        b.constraints = rb.constraints;
        using namespace RigidbodyConstraints;
        auto free = [&](int bit) { return (b.constraints & bit) ? 0.0f : 1.0f; };
        b.body->setLinearFactor(btVector3(free(FreezePositionX), free(FreezePositionY), free(FreezePositionZ)));
        b.body->setAngularFactor(btVector3(free(FreezeRotationX), free(FreezeRotationY), free(FreezeRotationZ)));
    }

    const bool moved = b.hasMovePosition || b.hasMoveRotation;
    if (poseAsSeen && !moved) return;
    const std::uint32_t version = FollowedChainVersion(rb.transform());
    if (version != b.chainVersion || moved) {
        const Transform& t = rb.transform();
        const Vector3 p = b.hasMovePosition ? b.movePosition : t.position();
        const Quaternion q = b.hasMoveRotation ? b.moveRotation : t.rotation();
        const btTransform pose = ToBt(p, q) * Offset(b.comLocal);
        b.body->setWorldTransform(pose);
        // A kinematic body that moves by request travels (Bullet takes its velocity from the
        // difference); anything else is placed.
        if (!(b.kinematic && moved)) b.body->setInterpolationWorldTransform(pose);
        b.chainVersion = version;
    }
}

void PhysicsWorldImpl::Sync() {
    // A still collider watches the transforms it hangs from (ChainVersion's), marked as its
    // poses are looked at: unless one of them changed, or colliders came or went, no still
    // collider moved. (A change to which transforms it hangs from is a change to one of them.)
    const std::uint32_t watched = Transform::watchedChanges();
    const bool poses = reattach || structureChanged || !stillPosesSeen || watched != seenWatchedChanges;
    // Every collider's parent was as seen at the last sync (or at its joining, since).
    const std::uint32_t hierarchy = GameObject::hierarchyChanges();
    const bool parentsAsSeen = stillPosesSeen && hierarchy == seenHierarchyChanges;
    // And every body's chain version still holds, unless something moved a body since.
    const std::uint32_t followed = Transform::followedChanges();
    const bool bodiesAsSeen = parentsAsSeen && followed == seenFollowedChanges;
    structureChanged = false;
    if (reattach) Reattach();
    // A collider as it was needs no closer look, unless it is a still one whose poses are due.
    for (auto& e : colliders)
        if (!AsLastSeen(*e, parentsAsSeen) || !(e->body || e->wheel || (!poses && !e->needsBuild))) CheckCollider(*e, poses);
    // A collider moved to another parent may now belong to another body.
    if (reattach) {
        Reattach();
        for (auto& e : colliders) CheckCollider(*e, true);
    }
    stillPosesSeen = true;
    seenWatchedChanges = watched;
    seenHierarchyChanges = hierarchy;
    for (auto& b : bodies) SyncBody(*b, bodiesAsSeen && !b->dirty);
    seenFollowedChanges = followed;
    // Ray casts need no fresh look at the moving boxes unless Sync changed one, and each such
    // change says so itself.
}

void PhysicsWorldImpl::PrepareSubstep(BodyEntry& b, float h) {
    btRigidBody& body = *b.body;
    if (b.impulse != Vector3(0) || b.angularImpulse != Vector3(0)) {
        body.applyCentralImpulse(ToBt(b.impulse));
        body.applyTorqueImpulse(ToBt(b.angularImpulse));
        b.impulse = b.angularImpulse = Vector3(0);
    }
    // Frozen axes hold whatever velocity was set on them.
    body.setLinearVelocity((body.getLinearVelocity() + ToBt(b.velocityChange)) * body.getLinearFactor());
    body.setAngularVelocity((body.getAngularVelocity() + ToBt(b.angularVelocityChange)) * body.getAngularFactor());
    b.velocityChange = b.angularVelocityChange = Vector3(0);
    if (b.drag > 0) body.setLinearVelocity(body.getLinearVelocity() / (1 + b.drag * h));
    if (b.angularDrag > 0) body.setAngularVelocity(body.getAngularVelocity() / (1 + b.angularDrag * h));
    body.applyCentralForce(ToBt(b.force));
    body.applyTorque(ToBt(b.torque));
    b.stepVelocity = body.getLinearVelocity();
    b.stepAngularVelocity = body.getAngularVelocity();
}

void PhysicsWorldImpl::SettleStatics() {
    // Bullet sets the box of every active object each step, statics included, though theirs
    // only change when Sync moves one (and sets it then). A static takes its box with the
    // contact margin at its first step; after that it sleeps, so Bullet skips it and keeps it
    // in its tree of fixed proxies.
    // Nothing but a new static or a changed layer wakes one (Bullet wakes no static by
    // itself), so once they sleep there is nothing to do.
    if (!staticsAwake) return;
    staticsAwake = false;
    const btCollisionObjectArray& objects = dynamics.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* o = objects[i];
        if (o->isStaticObject() && !o->isKinematicObject()) o->setActivationState(ISLAND_SLEEPING);
    }
}

void PhysicsWorldImpl::Step(float dt, int substeps) {
    Sync();
    contacts.BeginStep();
    const float h = dt / static_cast<float>(substeps);
    const btVector3 g = dynamics.getGravity();
    const btVector3 up = g.fuzzyZero() ? btVector3(0, 1, 0) : -g.normalized();
    for (int s = 0; s < substeps; ++s) {
        for (auto& b : bodies) {
            if (!b->inWorld) continue;
            if (!b->kinematic) {
                PrepareSubstep(*b, h);
            } else {
                b->stepVelocity = b->body->getLinearVelocity();
                b->stepAngularVelocity = b->body->getAngularVelocity();
            }
            if (!b->wheels.empty()) StepWheels(*b, dynamics, h, g);
            if (!b->kinematic && b->tag.solid && b->detection == CollisionDetectionMode::Continuous)
                SweepFastBody(*b, dynamics, h, up);
            for (ColliderEntry* t : b->triggers)
                if (t->object) t->object->setWorldTransform(b->body->getWorldTransform() * t->localPose);
        }
        dynamics.stepSimulation(h, 0, h);
        SettleStatics();
        rays.Moved();
        // The contacts read only the velocities taken before the step, so the last substep's
        // limit waits for WriteBack's walk over the bodies.
        if (s + 1 < substeps)
            for (auto& b : bodies) LimitSpin(*b);
        contacts.Gather(dispatcher);
    }
    WriteBack();
    ++steps;
}

void PhysicsWorldImpl::LimitSpin(BodyEntry& b) {
    const float maxW = b.maxAngularVelocity;
    if (!b.inWorld || b.kinematic || !(maxW >= 0)) return;
    const btVector3 w = b.body->getAngularVelocity();
    const float len = w.length();
    if (len > maxW) b.body->setAngularVelocity(w * (maxW / len));
}

void PhysicsWorldImpl::WriteBack() {
    // The poses written here leave every body's chain version true when no body hangs from
    // another (whose pose would change the chain of the one below).
    const bool asSynced = Transform::followedChanges() == seenFollowedChanges;
    bool roots = true;
    // One walk does each body's whole share (spin limit, pose, boxes): each body touched once.
    for (auto& b : bodies) {
        LimitSpin(*b);
        const bool moved = b->hasMovePosition || b->hasMoveRotation;
        b->force = b->torque = Vector3(0, 0, 0);
        b->hasMovePosition = b->hasMoveRotation = false;
        if (!b->inWorld) {
            roots = roots && !b->rb->transform().parent();
            continue;
        }
        if (b->kinematic && !moved) {
            roots = roots && !b->rb->transform().parent();
        } else {
            const btTransform pose = b->ObjectPose();
            Transform& t = b->rb->transform();
            t.SetPositionAndRotation(FromBt(pose.getOrigin()), Quat::Normalize(FromBt(pose.getRotation())));
            roots = roots && !t.parent();
            b->chainVersion = FollowedChainVersion(t);
            for (ColliderEntry* trig : b->triggers)
                if (trig->object) trig->object->setWorldTransform(b->body->getWorldTransform() * trig->localPose);
        }
        // Ray casts between steps must see the bodies where they now are.
        dynamics.SetBodyBox(*b->body, b->body->getLinearVelocity() * dynamics.getDispatchInfo().m_timeStep);
        for (ColliderEntry* trig : b->triggers)
            if (trig->object && trig->inWorld) dynamics.updateSingleAabb(trig->object.get());
    }
    if (asSynced && roots) seenFollowedChanges = Transform::followedChanges();
    rays.Moved();
}

// ---- the module ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<PhysicsWorldImpl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(World& world) {
    if (auto* p = world.GetModule<PhysicsWorld>()) return *p;
    return world.AddModule(std::make_unique<PhysicsWorld>());
}

Vector3 PhysicsWorld::gravity() const { return FromBt(impl_->dynamics.getGravity()); }

void PhysicsWorld::SetGravity(Vector3 g) {
    impl_->dynamics.setGravity(ToBt(g));
    for (auto& b : impl_->bodies)
        if (b->inWorld && b->gravity && !b->kinematic) b->body->setGravity(ToBt(g));
}

void PhysicsWorld::FixedStep(World&, float dt) {
    if (!(dt > 0)) return;
    impl_->Step(dt, std::max(1, substeps));
    impl_->contacts.Deliver();
}

void PhysicsWorld::SceneReplaced(World& world) {
    const SceneManager* scenes = world.GetModule<SceneManager>();
    queriesHitTriggers = scenes ? scenes->settings().queriesHitTriggers : true;
    impl_->contacts.Clear();
}

long long PhysicsWorld::stepCount() const { return impl_->steps; }
int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }

void PhysicsWorld::Add(Rigidbody& rb) {
    if (rb.entry_) return;
    auto b = std::make_unique<BodyEntry>();
    b->rb = &rb;
    b->compound = std::make_unique<btCompoundShape>(false);
    b->placeholder = std::make_unique<btSphereShape>(0.05f);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b->compound.get(), btVector3(1, 1, 1));
    info.m_startWorldTransform = PoseOf(rb.transform());
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setLinearVelocity(ToBt(rb.pendingVelocity_));
    b->body->setAngularVelocity(ToBt(rb.pendingAngularVelocity_));
    b->body->setUserPointer(&b->tag);
    b->tag.body = b.get();
    rb.entry_ = b.get();
    impl_->bodies.push_back(std::move(b));
    impl_->reattach = true;
}

void PhysicsWorld::Remove(Rigidbody& rb) { impl_->RemoveBody(rb); }

void PhysicsWorld::Add(Collider& c) {
    if (c.entry_) return;
    auto e = std::make_unique<ColliderEntry>();
    e->collider = &c;
    e->wheel = dynamic_cast<WheelCollider*>(&c);
    e->box = dynamic_cast<const BoxCollider*>(&c) != nullptr;
    e->gameObject = &c.gameObject();
    e->parent = c.gameObject().parent();
    e->layer = c.gameObject().layer;
    e->trigger = !e->wheel && c.isTrigger;
    e->key = c.Key();
    e->tag.collider = e.get();
    c.entry_ = e.get();
    impl_->colliders.push_back(std::move(e));
    impl_->reattach = true;
}

void PhysicsWorld::Remove(Collider& c) { impl_->RemoveCollider(c); }

namespace {
template <typename T> void JoinWorld(T& component) {
    if (World* w = component.gameObject().world()) PhysicsWorld::Of(*w).Add(component);
}
template <typename T> void LeaveWorld(T& component) {
    if (World* w = component.gameObject().world())
        if (auto* p = w->GetModule<PhysicsWorld>()) p->Remove(component);
}
} // namespace

void PhysicsWorld::Join(Rigidbody& body) { JoinWorld(body); }
void PhysicsWorld::Join(Collider& collider) { JoinWorld(collider); }
void PhysicsWorld::Leave(Rigidbody& body) {
    if (body.entry_) LeaveWorld(body);
}
void PhysicsWorld::Leave(Collider& collider) {
    if (collider.entry_) LeaveWorld(collider);
}

} // namespace engine
