#include "platform/physics/RayIndex.h"

#include "platform/physics/PhysicsInternal.h"

namespace engine {

namespace {

RayGrid::Footprint FootprintOf(const btCollisionObject& o) {
    const btBroadphaseProxy* p = o.getBroadphaseHandle();
    return {p->m_aabbMin.x(), p->m_aabbMin.z(), p->m_aabbMax.x(), p->m_aabbMax.z()};
}

} // namespace

void RayIndex::Refresh(btCollisionWorld& world) {
    stale_ = false;
    std::vector<StaticKey> keys;
    std::vector<btCollisionObject*> statics;
    moving_.clear();
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* o = objects[i];
        const btBroadphaseProxy* p = o->getBroadphaseHandle();
        if (!p) continue;
        if (TagOf(o).moving) {
            moving_.push_back(o);
            continue;
        }
        keys.push_back({o, o->getCollisionShape(), p->m_aabbMin, p->m_aabbMax});
        statics.push_back(o);
    }
    if (keys != keys_) {
        keys_ = std::move(keys);
        statics_ = std::move(statics);
        std::vector<RayGrid::Footprint> footprints;
        footprints.reserve(statics_.size());
        for (const btCollisionObject* o : statics_) footprints.push_back(FootprintOf(*o));
        staticGrid_.Build(footprints);
    }
    RebuildMoving();
}

bool RayIndex::MovingTouches(btCollisionWorld& world, const btVector3& lo, const btVector3& hi, const BodyEntry* ignore) {
    if (stale_) Refresh(world);
    for (const btCollisionObject* o : moving_) {
        const btBroadphaseProxy* p = o->getBroadphaseHandle();
        if (!p || (ignore && TagOf(o).body == ignore)) continue;
        if (p->m_aabbMin.x() <= hi.x() && p->m_aabbMax.x() >= lo.x() && p->m_aabbMin.y() <= hi.y() &&
            p->m_aabbMax.y() >= lo.y() && p->m_aabbMin.z() <= hi.z() && p->m_aabbMax.z() >= lo.z())
            return true;
    }
    return false;
}

void RayIndex::RebuildMoving() {
    moved_ = false;
    footprints_.clear();
    for (const btCollisionObject* o : moving_) footprints_.push_back(FootprintOf(*o));
    movingGrid_.Build(footprints_);
}

} // namespace engine
