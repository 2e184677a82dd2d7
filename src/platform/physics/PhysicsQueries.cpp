// Ray casts: the game's queries and the wheels' ground probes share one filter.
#include <algorithm>
#include <cmath>

#include <emmintrin.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/MeshRayGrid.h"
#include "platform/physics/WheelProbe.h"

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
        : filter(f), from(from), to(to), nearest(nearest), all(all) {
        m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        m_closestHitFraction = f.within;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectTag& t = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!t.solid || (t.trigger && !filter.hitTriggers)) return false;
        if (filter.ignoreBody && t.body == filter.ignoreBody) return false;
        if ((filter.staticOnly && t.moving) || (filter.movingOnly && !t.moving)) return false;
        if (filter.bodiesOnly && !(t.body && !t.collider)) return false;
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

// Hands a hit on one child of a compound to the game ray as a hit on the compound, with the
// child's index in place of a triangle.
struct ChildRay final : btCollisionWorld::RayResultCallback {
    ChildRay(GameRay& ray, const btCollisionObject* owner, int child) : ray(ray), owner(owner), child(child) {
        m_flags = ray.m_flags;
        m_closestHitFraction = ray.m_closestHitFraction;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btCollisionWorld::LocalShapeInfo info{-1, child};
        btCollisionWorld::LocalRayResult forwarded(owner, &info, r.m_hitNormalLocal, r.m_hitFraction);
        if (!normalInWorldSpace) forwarded.m_hitNormalLocal = childWorld.getBasis() * r.m_hitNormalLocal;
        const btScalar f = ray.addSingleResult(forwarded, true);
        m_closestHitFraction = ray.m_closestHitFraction;
        m_collisionObject = ray.m_collisionObject;
        return f;
    }
    GameRay& ray;
    const btCollisionObject* owner;
    int child;
    btTransform childWorld = btTransform::getIdentity();
};

// Walks the broadphase along the segment and tests each candidate exactly. Boxes and spheres
// are solved in closed form: the general convex ray test of Bullet misses short rays on very
// large boxes (a ground kilometres wide), which would drop a car through its track.
struct SegmentWalk final : btBroadphaseRayCallback {
    SegmentWalk(GameRay& ray, const btVector3& from, const btVector3& to) : ray(ray), from(from), to(to) {}

    // Only Bullet's broadphase walk reads the ray's direction.
    void PrepareForBroadphase() {
        const btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (ray.m_closestHitFraction == 0) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!ray.needsCollision(object->getBroadphaseHandle())) return true;
        Test(object, object->getCollisionShape(), object->getWorldTransform(), -1);
        return true;
    }

    void Report(const btCollisionObject* object, btScalar t, const btVector3& normal, int child) {
        if (!ray.all && t >= ray.m_closestHitFraction) return;
        btCollisionWorld::LocalShapeInfo info{-1, child};
        btCollisionWorld::LocalRayResult r(object, child >= 0 ? &info : nullptr, normal, t);
        ray.addSingleResult(r, true);
    }

    // `inverse` is world's inverse.
    void TestBox(btCollisionObject* object, const btVector3& half, const btTransform& world, const btTransform& inverse,
                 int child) {
        const btVector3 o = inverse * from, d = inverse * to - o;
        btScalar enter = 0, leave = 1;
        int axis = -1;
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(d[i]) < SIMD_EPSILON) {
                if (std::fabs(o[i]) > half[i]) return;
                continue;
            }
            btScalar t1 = (-half[i] - o[i]) / d[i], t2 = (half[i] - o[i]) / d[i];
            if (t1 > t2) std::swap(t1, t2);
            if (t1 > enter) enter = t1, axis = i;
            leave = std::min(leave, t2);
            if (enter > leave) return;
        }
        if (axis < 0) return; // starts inside: nothing to report
        btVector3 n(0, 0, 0);
        n[axis] = d[axis] > 0 ? -1 : 1;
        Report(object, enter, world.getBasis() * n, child);
    }

    // The segment's ends, each coordinate in every lane, for TestPlacedBox.
    struct Spread {
        __m128 fx, fy, fz, tx, ty, tz;
    };
    Spread Spreads() const {
        return {_mm_set1_ps(from.x()), _mm_set1_ps(from.y()), _mm_set1_ps(from.z()),
                _mm_set1_ps(to.x()),   _mm_set1_ps(to.y()),   _mm_set1_ps(to.z())};
    }

    // TestBox on a box the index placed, its three axes side by side: each lane does the
    // operations TestBox does for its axis in the same order, so the hit is the same to the
    // bit. A look-out tests the car in front of it on every ray.
    void TestPlacedBox(btCollisionObject* object, const RayIndex::Piece& p, const Spread& s) {
        const __m128 c0 = _mm_loadu_ps(p.columns[0]), c1 = _mm_loadu_ps(p.columns[1]), c2 = _mm_loadu_ps(p.columns[2]);
        const __m128 shift = _mm_loadu_ps(p.shift);
        // inverse * v is each row's dot with v, summed from x to z, and then the shift.
        const __m128 o = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(s.fx, c0), _mm_mul_ps(s.fy, c1)), _mm_mul_ps(s.fz, c2)), shift);
        const __m128 e = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(s.tx, c0), _mm_mul_ps(s.ty, c1)), _mm_mul_ps(s.tz, c2)), shift);
        const __m128 d = _mm_sub_ps(e, o);
        const __m128 sign = _mm_set1_ps(-0.0f), half = _mm_setr_ps(p.half.x(), p.half.y(), p.half.z(), 0);
        const __m128 along = _mm_cmplt_ps(_mm_andnot_ps(sign, d), _mm_set1_ps(SIMD_EPSILON));
        // An axis the segment runs along misses from outside its slab.
        if (_mm_movemask_ps(_mm_and_ps(along, _mm_cmpgt_ps(_mm_andnot_ps(sign, o), half))) & 7) return;
        const __m128 t1 = _mm_div_ps(_mm_sub_ps(_mm_xor_ps(half, sign), o), d);
        const __m128 t2 = _mm_div_ps(_mm_sub_ps(half, o), d);
        // The axes crossed; the others (and the fourth lane) enter at 0 and leave at 1, as if
        // not there. min_ps(a, b) is a < b ? a : b and max_ps(a, b) is a > b ? a : b.
        const __m128 crossed = _mm_andnot_ps(along, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
        const __m128 one = _mm_set1_ps(1);
        const __m128 enters = _mm_and_ps(_mm_min_ps(t2, t1), crossed);
        const __m128 leaves = _mm_or_ps(_mm_and_ps(crossed, _mm_max_ps(t1, t2)), _mm_andnot_ps(crossed, one));
        __m128 enter = _mm_max_ps(enters, _mm_setzero_ps()), leave = _mm_min_ps(leaves, one);
        enter = _mm_max_ps(enter, _mm_movehl_ps(enter, enter));
        leave = _mm_min_ps(leave, _mm_movehl_ps(leave, leave));
        const float in = _mm_cvtss_f32(_mm_max_ss(enter, _mm_shuffle_ps(enter, enter, 1)));
        const float out = _mm_cvtss_f32(_mm_min_ss(leave, _mm_shuffle_ps(leave, leave, 1)));
        if (in > out) return;
        // The loop takes the first axis that enters last; none when the segment starts inside.
        const int last = _mm_movemask_ps(_mm_and_ps(_mm_cmpeq_ps(enters, _mm_set1_ps(in)), _mm_cmpgt_ps(enters, _mm_setzero_ps()))) & 7;
        if (last == 0) return;
        const int axis = __builtin_ctz(static_cast<unsigned>(last));
        float run[4];
        _mm_storeu_ps(run, d);
        btVector3 n(0, 0, 0);
        n[axis] = run[axis] > 0 ? -1 : 1;
        Report(object, in, p.world.getBasis() * n, p.child);
    }

    void Test(btCollisionObject* object, const btCollisionShape* shape, const btTransform& world, int child) {
        switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            TestBox(object, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), world, world.inverse(), child);
            return;
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
            const btVector3 o = from - world.getOrigin(), d = to - from;
            const btScalar a = d.length2(), b = o.dot(d), c = o.length2() - r * r;
            const btScalar disc = b * b - a * c;
            if (a <= 0 || c <= 0 || disc < 0) return;
            const btScalar t = (-b - std::sqrt(disc)) / a;
            if (t < 0 || t > 1) return;
            Report(object, t, (o + d * t) / r, child);
            return;
        }
        case COMPOUND_SHAPE_PROXYTYPE: {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                Test(object, compound->getChildShape(i), world * compound->getChildTransform(i), i);
            return;
        }
        case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
            const ColliderEntry* owner = child < 0 ? TagOf(object).collider : nullptr;
            if (owner && owner->rayGrid) {
                const btTransform inverse = world.inverse();
                owner->rayGrid->Raycast(inverse * from, inverse * to, ray.m_closestHitFraction,
                                        [&](const btVector3& normal, btScalar fraction, int triangle) {
                                            btCollisionWorld::LocalShapeInfo info{0, triangle};
                                            btCollisionWorld::LocalRayResult r(object, &info, world.getBasis() * normal, fraction);
                                            return ray.addSingleResult(r, true);
                                        });
                return;
            }
            [[fallthrough]];
        }
        default: {
            const btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
            if (child < 0) {
                btCollisionWorld::rayTestSingle(a, b, object, shape, world, ray);
                return;
            }
            ChildRay forward(ray, object, child);
            forward.childWorld = world;
            btCollisionWorld::rayTestSingle(a, b, object, shape, world, forward);
        }
        }
    }

    GameRay& ray;
    btVector3 from, to;
};

} // namespace

bool MovingNearby::MayMeet(Vector3 from, Vector3 direction, float length) const {
    // The exact test goes along the unit direction: one near it ends within the room below.
    const float square = Vec::Dot(direction, direction);
    if (!(std::fabs(square - 1) < 1e-3f) || !(std::fabs(length) < 1e4f)) return true;
    const Vector3 to = from + direction * length;
    const float pad = 1e-2f + 1e-3f * std::fabs(length) + 1e-5f * (std::fabs(from.x) + std::fabs(from.y) + std::fabs(from.z));
    const btVector3 lo(std::min(from.x, to.x) - pad, std::min(from.y, to.y) - pad, std::min(from.z, to.z) - pad);
    const btVector3 hi(std::max(from.x, to.x) + pad, std::max(from.y, to.y) + pad, std::max(from.z, to.z) + pad);
    for (const void* o : objects) {
        const btBroadphaseProxy* p = static_cast<const btCollisionObject*>(o)->getBroadphaseHandle();
        // Not the other way round: a box of NaNs may be met.
        if (p && !(p->m_aabbMin.x() > hi.x() || p->m_aabbMax.x() < lo.x() || p->m_aabbMin.z() > hi.z() ||
                   p->m_aabbMax.z() < lo.z() || p->m_aabbMin.y() > hi.y() || p->m_aabbMax.y() < lo.y()))
            return true;
    }
    return false;
}

namespace {

// The nearest hit among a few objects already found near the segment, tested as a walk of the
// world would test them, on the shapes the index placed for the step.
bool CastRayAmong(const MovingNearby& near, RayIndex& index, const btVector3& from, const btVector3& to,
                  const detail::SlabSegment& slab, const RayFilter& filter, RayResult& nearest) {
    GameRay ray(filter, from, to, nearest, nullptr);
    SegmentWalk walk(ray, from, to);
    const SegmentWalk::Spread spread = walk.Spreads();
    const std::size_t count = near.objects.size();
    for (std::size_t j = 0; j < count; ++j) {
        auto* object = static_cast<btCollisionObject*>(const_cast<void*>(near.objects[j]));
        btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (!proxy || !detail::SegmentMeetsBox(slab, proxy->m_aabbMin, proxy->m_aabbMax, ray.m_closestHitFraction))
            continue;
        // What SegmentWalk::process does, on the placed pieces.
        if (ray.m_closestHitFraction == 0 || !ray.needsCollision(proxy)) continue;
        std::uint32_t first, end;
        index.PiecesOf(*object, first, end);
        for (std::uint32_t k = first; k < end; ++k) {
            const RayIndex::Piece& p = index.piece(k);
            if (p.box) walk.TestPlacedBox(object, p, spread);
            else walk.Test(object, p.shape, p.world, p.child);
        }
    }
    return ray.hasHit();
}

// Written over the caller's hit in place, so that no whole hit is built and moved per ray.
void SetHit(RaycastHit& h, const RayResult& r, float length) {
    h.point = FromBt(r.point);
    h.normal = FromBt(r.normal);
    h.distance = r.fraction * length;
    h.triangleIndex = r.triangleIndex;
    h.collider = r.collider->collider;
}

RaycastHit ToHit(const RayResult& r, float length) {
    RaycastHit h;
    SetHit(h, r, length);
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

// What of a filter GameRay::needsCollision reads, but the body passed over.
std::uint64_t FilterKey(const RayFilter& f) {
    return std::uint64_t{f.layerMask} | std::uint64_t{f.hitTriggers} << 32 | std::uint64_t{f.staticOnly} << 33 |
           std::uint64_t{f.movingOnly} << 34 | std::uint64_t{f.bodiesOnly} << 35;
}

PhysicsWorld& Current() { return PhysicsWorld::Of(World::Require()); }

} // namespace

namespace {

// The shared meshes' part of a cast; returns the fraction later hits must beat.
float CastMeshes(RayIndex& index, GameRay& ray, const StillMeshes& grid, const std::vector<btCollisionObject*>& owners) {
    const RayFilter& filter = ray.filter;
    const std::uint32_t mask = index.MeshMask(FilterKey(filter), filter.ignoreBody, [&](btCollisionObject* owner) {
        return ray.needsCollision(owner->getBroadphaseHandle());
    });
    if (mask == 0 || ray.m_closestHitFraction == 0) return ray.m_closestHitFraction;
    grid.RaycastLevel(ray.from, ray.to, ray.m_closestHitFraction, mask,
                      [&](unsigned mesh, const btVector3& normal, btScalar fraction, int triangle) {
                          btCollisionWorld::LocalShapeInfo info{0, triangle};
                          btCollisionWorld::LocalRayResult r(owners[mesh], &info, normal, fraction);
                          return ray.addSingleResult(r, true);
                      });
    return ray.m_closestHitFraction;
}

// One object whose box the segment crosses, tested as Bullet's walk tests it; returns the
// fraction later hits must beat.
float CastObject(const RayIndex& index, SegmentWalk& walk, btCollisionObject* object) {
    GameRay& ray = walk.ray;
    // The exact walk of a height field costs thousands of instructions; most rays pass well
    // above the land.
    if (const btTransform* field = index.FieldFrame(*object);
        field && WheelProbe::AboveTerrain(*object, *field, walk.from, walk.to, ray.m_closestHitFraction))
        return ray.m_closestHitFraction;
    walk.process(object->getBroadphaseHandle());
    return ray.m_closestHitFraction;
}

// A cast of the statics alone among the scenery gathered around it, as the walk of the
// whole still world would find it.
bool CastStillAmong(const StillNearby& scenery, btDynamicsWorld& world, RayIndex& index, const btVector3& from,
                    const btVector3& to, const detail::SlabSegment& slab, const RayFilter& filter, RayResult& nearest) {
    GameRay ray(filter, from, to, nearest, nullptr);
    SegmentWalk walk(ray, from, to);
    float limit = ray.m_closestHitFraction;
    // Only the part of the segment before a car that was met can hide it, and that part passes
    // over the meshes' cells more often than the whole: the cells it meets, with the room
    // PassesOver gives them, hold every hit the meshes' test could find before `limit`.
    const btVector3 end = limit < 1 ? from.lerp(to, limit) : to;
    if (!scenery.meshesMarked || !index.PassesOverMeshes(from, end, scenery.cellColumn, scenery.cellRow, scenery.blockedRows))
        limit = index.WalkMeshes(world, limit, [&](const StillMeshes& grid, const std::vector<btCollisionObject*>& owners) {
            return CastMeshes(index, ray, grid, owners);
        });
    if (!(limit > 0) || scenery.objects.empty()) return ray.hasHit();
    for (std::size_t j = 0; j < scenery.objects.size(); ++j) {
        auto* object = static_cast<btCollisionObject*>(const_cast<void*>(scenery.objects[j]));
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (!proxy || !detail::SegmentMeetsBox(slab, proxy->m_aabbMin, proxy->m_aabbMax, limit)) continue;
        // A driver runs through zones for most of their length, and the box test reports no box
        // a ray starts inside: worked out as it works it out, that needs no more.
        if (const auto* frame = static_cast<const btTransform*>(scenery.frames[j])) {
            const btVector3 half = static_cast<const btBoxShape*>(object->getCollisionShape())->getHalfExtentsWithMargin();
            const btVector3 o = *frame * from;
            if (std::fabs(o.x()) < half.x() && std::fabs(o.y()) < half.y() && std::fabs(o.z()) < half.z()) continue;
            // What CastObject does for a box, on the frame at hand: the gathered inverse is the
            // object's own, worked out as the box test works it out.
            if (ray.m_closestHitFraction != 0 && ray.needsCollision(object->getBroadphaseHandle()))
                walk.TestBox(object, half, object->getWorldTransform(), *frame, -1);
            limit = ray.m_closestHitFraction;
            continue;
        }
        limit = CastObject(index, walk, object);
    }
    return ray.hasHit();
}

bool Within(const btVector3& p, Vector3 lo, Vector3 hi) {
    return p.x() >= lo.x && p.x() <= hi.x && p.y() >= lo.y && p.y() <= hi.y && p.z() >= lo.z && p.z() <= hi.z;
}

// Whether `s` holds what the still world has near the segment, gathering it anew when the
// segment lies within the caller's boxes but outside those gathered for.
bool SceneryFor(const PhysicsWorld& world, PhysicsWorldImpl& impl, StillNearby& s, const btVector3& from,
                const btVector3& to, bool triggers) {
    RayIndex& index = impl.rays;
    if (s.gathered && s.world == &world && s.version == index.stillVersion() && s.triggers == triggers &&
        Within(from, s.coverStartLo, s.coverStartHi) && Within(from, s.coverLo, s.coverHi) && Within(to, s.coverLo, s.coverHi))
        return true;
    // Gathered anew only for a ray within the boxes the caller named, and then for all its rays.
    if (!Within(from, s.startLo, s.startHi) || !Within(from, s.lo, s.hi) || !Within(to, s.lo, s.hi)) return false;
    const Vector3 reach(std::max(0.0f, s.reach), std::max(0.0f, s.rise), std::max(0.0f, s.reach));
    const Vector3 back = glm::min(s.lead, Vector3(0)) - reach, on = glm::max(s.lead, Vector3(0)) + reach;
    s.coverLo = s.lo + back, s.coverHi = s.hi + on;
    s.coverStartLo = s.startLo + back, s.coverStartHi = s.startHi + on;
    index.GatherStill(impl.dynamics, ToBt(s.coverLo), ToBt(s.coverHi), ToBt(s.coverStartLo), ToBt(s.coverStartHi),
                      triggers, s.meshesMarked, s.cellColumn, s.cellRow, s.blockedRows, s.objects, s.frames);
    s.gathered = true;
    s.world = &world;
    s.version = index.stillVersion();
    s.triggers = triggers;
    return true;
}

} // namespace

bool CastRay(btDynamicsWorld& world, const btVector3& from, const btVector3& to, const RayFilter& filter,
             RayResult& nearest, std::vector<RayResult>* all) {
    GameRay ray(filter, from, to, nearest, all);
    SegmentWalk walk(ray, from, to);
    if (auto* index = static_cast<RayIndex*>(world.getWorldUserInfo())) {
        RayIndex::Scope scope;
        scope.statics = !filter.movingOnly;
        scope.moving = !filter.staticOnly;
        scope.triggers = filter.hitTriggers;
        auto meshes = [&](const StillMeshes& grid, const std::vector<btCollisionObject*>& owners) {
            return CastMeshes(*index, ray, grid, owners);
        };
        index->Walk(world, from, to, ray.m_closestHitFraction, scope, meshes,
                    [&](btCollisionObject* object) { return CastObject(*index, walk, object); });
    } else {
        walk.PrepareForBroadphase();
        world.getBroadphase()->rayTest(from, to, walk);
    }
    return all ? !all->empty() : ray.hasHit();
}

bool CastRayAt(btCollisionObject& object, const btVector3& from, const btVector3& to, const RayFilter& filter,
               RayResult& nearest) {
    GameRay ray(filter, from, to, nearest, nullptr);
    SegmentWalk(ray, from, to).process(object.getBroadphaseHandle());
    return ray.hasHit();
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                           std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    Vector3 unit;
    if (!PrepareRay(direction, maxDistance, unit)) return false;
    impl_->SyncForQuery();
    RayResult r;
    const btVector3 from = ToBt(origin), to = ToBt(origin + unit * maxDistance);
    if (!CastRay(impl_->dynamics, from, to, QueryFilter(queriesHitTriggers, layerMask, triggers), r)) return false;
    SetHit(hit, r, maxDistance);
    return true;
}

bool PhysicsWorld::RaycastMoving(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, bool still,
                                 const Rigidbody* ignore, std::uint32_t layerMask, QueryTriggerInteraction triggers,
                                 const MovingNearby* near, StillNearby* scenery) {
    Vector3 unit;
    if (!PrepareRay(direction, maxDistance, unit)) return false;
    impl_->SyncForQuery();
    const btVector3 from = ToBt(origin), to = ToBt(origin + unit * maxDistance);
    RayFilter filter = QueryFilter(queriesHitTriggers, layerMask, triggers);
    filter.ignoreBody = ignore ? impl_->FindEntry(*ignore) : nullptr;
    RayResult r;
    // Where the moving objects are few enough to scan, the whole walk costs less than the
    // gathered scenery's check.
    if (still && (!(near && scenery) || impl_->rays.ScansMoving(impl_->dynamics))) [[unlikely]] {
        if (!CastRay(impl_->dynamics, from, to, filter, r)) return false;
        SetHit(hit, r, maxDistance);
        return true;
    }
    filter.movingOnly = true;
    // Made once for the cast among the cars and the check of the scenery before the car it met.
    const detail::SlabSegment slab = detail::SlabAlong(from, to);
    const bool moving =
        near ? CastRayAmong(*near, impl_->rays, from, to, slab, filter, r) : CastRay(impl_->dynamics, from, to, filter, r);
    if (!moving) {
        if (!still) return false;
    } else {
        filter.within = StillMeshes::NextUp(r.fraction);
    }
    // A full cast walks the still world first and keeps its hit on a tie: so does this one. A
    // look at a crawl with no moving hit takes the nearest still one, as the full cast would.
    filter.movingOnly = false;
    filter.staticOnly = true;
    RayResult hider;
    const bool hidden = scenery && SceneryFor(*this, *impl_, *scenery, from, to, filter.hitTriggers)
                            ? CastStillAmong(*scenery, impl_->dynamics, impl_->rays, from, to, slab, filter, hider)
                            : CastRay(impl_->dynamics, from, to, filter, hider);
    if (!hidden && !moving) return false;
    SetHit(hit, hidden ? hider : r, maxDistance);
    return true;
}

bool PhysicsWorld::MovingNear(Vector3 centre, float reach, const Rigidbody* ignore, MovingNearby& near) {
    const Vector3 r(reach, reach, reach);
    return MovingNear(centre - r, centre + r, ignore, near);
}

bool PhysicsWorld::MovingNear(Vector3 lo, Vector3 hi, const Rigidbody* ignore, MovingNearby& near) {
    impl_->SyncForQuery();
    // Widened well past the rounding of a ray's slab test, which could otherwise meet a box
    // that touches the gathered one.
    const float size = std::max({1.0f, std::fabs(lo.x), std::fabs(lo.y), std::fabs(lo.z), std::fabs(hi.x),
                                 std::fabs(hi.y), std::fabs(hi.z)});
    const btVector3 slack(1e-3f * size, 1e-3f * size, 1e-3f * size);
    near.objects.clear();
    impl_->rays.MovingTouching(
        impl_->dynamics, ToBt(lo) - slack, ToBt(hi) + slack, ignore ? impl_->FindEntry(*ignore) : nullptr,
        [&](const btCollisionObject* o) { near.objects.push_back(o); }, &near.kept);
    near.world = this;
    return !near.objects.empty();
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                 std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    Vector3 unit;
    if (!PrepareRay(direction, maxDistance, unit)) return hits;
    impl_->SyncForQuery();
    RayResult unused;
    std::vector<RayResult> all;
    const btVector3 from = ToBt(origin), to = ToBt(origin + unit * maxDistance);
    CastRay(impl_->dynamics, from, to, QueryFilter(queriesHitTriggers, layerMask, triggers), unused, &all);
    for (const RayResult& r : all) hits.push_back(ToHit(r, maxDistance));
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

bool PhysicsWorld::RaycastBody(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                               const Rigidbody* ignore) {
    Vector3 unit;
    if (!PrepareRay(direction, maxDistance, unit)) return false;
    impl_->SyncForQuery();
    RayFilter filter;
    filter.hitTriggers = false;
    filter.bodiesOnly = true;
    filter.ignoreBody = ignore ? impl_->FindEntry(*ignore) : nullptr;
    RayResult r;
    const btVector3 from = ToBt(origin), to = ToBt(origin + unit * maxDistance);
    if (!CastRay(impl_->dynamics, from, to, filter, r)) return false;
    SetHit(hit, r, maxDistance);
    return true;
}

std::uint64_t PhysicsWorld::queryVersion() {
    impl_->SyncForQuery();
    return impl_->rays.version();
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

bool Physics::RaycastMoving(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, bool still,
                            const Rigidbody* ignore, const MovingNearby* near, StillNearby* scenery) {
    // The rays of a fan go to the world its cars were gathered in, not looked up for each.
    PhysicsWorld& world = near && near->world ? *near->world : Current();
    return world.RaycastMoving(origin, direction, hit, maxDistance, still, ignore, Layers::AllLayers,
                                   QueryTriggerInteraction::UseGlobal, near, scenery);
}

bool Physics::MovingNear(Vector3 centre, float reach, const Rigidbody* ignore, MovingNearby& near) {
    return Current().MovingNear(centre, reach, ignore, near);
}

bool Physics::MovingNear(Vector3 lo, Vector3 hi, const Rigidbody* ignore, MovingNearby& near) {
    return Current().MovingNear(lo, hi, ignore, near);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    return Current().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}

std::uint64_t Physics::QueryVersion() { return Current().queryVersion(); }
bool Physics::queriesHitTriggers() { return Current().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { Current().queriesHitTriggers = hit; }
Vector3 Physics::gravity() { return Current().gravity(); }
void Physics::SetGravity(Vector3 g) { Current().SetGravity(g); }

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }
Transform* Collision::transform() const { return gameObject ? &gameObject->transform() : nullptr; }

} // namespace engine
