// Ray casts: the game's queries and the wheels' ground probes share one filter.
#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

namespace {

// Rays stop this far away when cast "to infinity".
constexpr float kLongestRay = 100000.0f;

ColliderEntry* ColliderOfHit(const ObjectTag& tag, int shapeIndex) {
    if (tag.collider) return tag.collider;
    // For a compound, Bullet reports the child it hit in place of a triangle index.
    if (!tag.body || shapeIndex < 0 || shapeIndex >= static_cast<int>(tag.body->children.size())) return nullptr;
    return tag.body->children[shapeIndex];
}

struct GameRay final : btCollisionWorld::RayResultCallback {
    GameRay(const RayFilter& f, const btVector3& from, const btVector3& to, RayResult& nearest,
            std::vector<RayResult>* all)
        : filter(f), from(from), to(to), nearest(nearest), all(all) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectTag& t = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!t.solid || (t.trigger && !filter.hitTriggers)) return false;
        if (filter.ignoreBody && t.body == filter.ignoreBody) return false;
        return (t.layers & filter.layerMask) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const ObjectTag& t = TagOf(r.m_collisionObject);
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* c = ColliderOfHit(t, index);
        if (!c || !((filter.layerMask >> (c->layer & 31)) & 1u) || (c->trigger && !filter.hitTriggers))
            return m_closestHitFraction;
        RayResult hit;
        hit.fraction = r.m_hitFraction;
        hit.point = from.lerp(to, r.m_hitFraction);
        const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                               : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit.normal = n.fuzzyZero() ? btVector3(0, 1, 0) : n.normalized();
        hit.triangleIndex = t.collider ? index : -1;
        hit.collider = c;
        m_collisionObject = r.m_collisionObject;
        if (all) {
            all->push_back(hit);
            return m_closestHitFraction;
        }
        nearest = hit;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }

    const RayFilter& filter;
    btVector3 from, to;
    RayResult& nearest;
    std::vector<RayResult>* all;
};

RaycastHit ToHit(const RayResult& r, float length) {
    RaycastHit h;
    h.point = FromBt(r.point);
    h.normal = FromBt(r.normal);
    h.distance = r.fraction * length;
    h.triangleIndex = r.triangleIndex;
    h.collider = r.collider->collider;
    return h;
}

bool PrepareRay(Vector3 direction, float& maxDistance, Vector3& unit) {
    unit = Vec::Normalized(direction);
    if (unit == Vec::zero || !(maxDistance > 0)) return false;
    maxDistance = std::min(maxDistance, kLongestRay);
    return true;
}

RayFilter QueryFilter(bool sceneHitsTriggers, std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    RayFilter f;
    f.layerMask = layerMask;
    f.hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                    (triggers == QueryTriggerInteraction::UseGlobal && sceneHitsTriggers);
    return f;
}

PhysicsWorld& Current() { return PhysicsWorld::Of(World::Require()); }

} // namespace

bool CastRay(btCollisionWorld& world, const btVector3& from, const btVector3& to, const RayFilter& filter,
             RayResult& nearest, std::vector<RayResult>* all) {
    GameRay ray(filter, from, to, nearest, all);
    world.rayTest(from, to, ray);
    return all ? !all->empty() : ray.hasHit();
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                           std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    Vector3 unit;
    if (!PrepareRay(direction, maxDistance, unit)) return false;
    impl_->Sync();
    RayResult r;
    const btVector3 from = ToBt(origin), to = ToBt(origin + unit * maxDistance);
    if (!CastRay(impl_->dynamics, from, to, QueryFilter(queriesHitTriggers, layerMask, triggers), r)) return false;
    hit = ToHit(r, maxDistance);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                 std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    Vector3 unit;
    if (!PrepareRay(direction, maxDistance, unit)) return hits;
    impl_->Sync();
    RayResult unused;
    std::vector<RayResult> all;
    const btVector3 from = ToBt(origin), to = ToBt(origin + unit * maxDistance);
    CastRay(impl_->dynamics, from, to, QueryFilter(queriesHitTriggers, layerMask, triggers), unused, &all);
    for (const RayResult& r : all) hits.push_back(ToHit(r, maxDistance));
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit unused;
    return Current().Raycast(origin, direction, unused, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    return Current().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    return Current().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}

bool Physics::queriesHitTriggers() { return Current().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { Current().queriesHitTriggers = hit; }
Vector3 Physics::gravity() { return Current().gravity(); }
void Physics::SetGravity(Vector3 g) { Current().SetGravity(g); }

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }
Transform* Collision::transform() const { return gameObject ? &gameObject->transform() : nullptr; }

} // namespace engine
