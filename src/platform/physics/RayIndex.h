#pragma once
// Finds the collision objects a ray may touch without walking Bullet's broadphase tree: the
// static ones on a ground-plane grid built once (again only when they change), the moving
// ones on a grid rebuilt when they have moved. A wheel probe meets one cell of each.
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/RayGrid.h"

namespace engine {

struct BodyEntry;

class RayIndex {
public:
    // Objects were added or removed, or a static one moved: the next walk looks at the world
    // again.
    void Invalidate() { stale_ = moved_ = true; }
    // Only moving objects moved: the next walk takes their new boxes.
    void Moved() { moved_ = true; }

    // Calls visit(object) for every object whose broadphase box the segment crosses before the
    // fraction visit last returned (it starts at `limit`); statics first, cells nearest first.
    // Either kind of object can be left out.
    template <class Visit>
    void Walk(btCollisionWorld& world, const btVector3& from, const btVector3& to, float limit, bool statics,
              bool moving, Visit&& visit);

    // Whether a moving object's broadphase box overlaps the box lo..hi, leaving out the
    // colliders of `ignore`.
    bool MovingTouches(btCollisionWorld& world, const btVector3& lo, const btVector3& hi, const BodyEntry* ignore);

private:
    struct StaticKey {
        const btCollisionObject* object;
        const btCollisionShape* shape;
        btVector3 lo, hi;
        bool operator==(const StaticKey& o) const {
            return object == o.object && shape == o.shape && lo == o.lo && hi == o.hi;
        }
    };
    void Refresh(btCollisionWorld& world);

    std::vector<StaticKey> keys_;
    std::vector<btCollisionObject*> statics_, moving_;
    std::vector<RayGrid::Footprint> footprints_;
    RayGrid staticGrid_, movingGrid_;
    void RebuildMoving();

    bool stale_ = true, moved_ = true;
};

namespace detail {
// Whether the segment from + t * delta, t in [0, limit], meets the box.
inline bool SegmentMeetsBox(const float origin[3], const float inverse[3], const btVector3& lo, const btVector3& hi,
                            float limit) {
    float enter = 0, leave = limit;
    for (int i = 0; i < 3; ++i) {
        float t1 = (lo[i] - origin[i]) * inverse[i], t2 = (hi[i] - origin[i]) * inverse[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) enter = t1;
        if (t2 < leave) leave = t2;
    }
    return enter <= leave;
}
} // namespace detail

template <class Visit>
void RayIndex::Walk(btCollisionWorld& world, const btVector3& from, const btVector3& to, float limit, bool statics,
                    bool moving, Visit&& visit) {
    if (stale_) Refresh(world);
    else if (moved_) RebuildMoving();
    const btVector3 d = to - from;
    const float origin[3] = {from.x(), from.y(), from.z()}, delta[3] = {d.x(), d.y(), d.z()};
    float inverse[3];
    for (int i = 0; i < 3; ++i) inverse[i] = delta[i] == 0 ? (std::signbit(delta[i]) ? -BT_LARGE_FLOAT : BT_LARGE_FLOAT) : 1 / delta[i];
    auto test = [&](btCollisionObject* object) {
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (proxy && detail::SegmentMeetsBox(origin, inverse, proxy->m_aabbMin, proxy->m_aabbMax, limit))
            limit = visit(object);
        return limit;
    };
    if (statics) staticGrid_.Walk(origin, delta, limit, [&](std::uint32_t i) { return test(statics_[i]); });
    if (moving && limit > 0) movingGrid_.Walk(origin, delta, limit, [&](std::uint32_t i) { return test(moving_[i]); });
}

} // namespace engine
