/*
 * Works in two passes over a manifold: the first moves the points to the new poses and measures
 * their gaps, the second drops those that no longer hold. The overload taking a btManifoldResult
 * only settles which pose belongs to which side, then hands over to the other.
 */
#include "platform/physics/ManifoldRefresh.h"

#include <xmmintrin.h>

#include "platform/physics/BulletLanes.h"

namespace engine {

namespace {

using namespace bt;

// A pose by the columns of its basis: lane i of the product sums row i's products x, y, z in
// Bullet's order.
struct Pose {
    explicit Pose(const btTransform& t) {
        __m128 r0 = Load(t.getBasis()[0]), r1 = Load(t.getBasis()[1]), r2 = Load(t.getBasis()[2]),
               r3 = _mm_setzero_ps();
        // The zero fourth row becomes the fourth lane of each column, so whatever the basis rows
        // carry there is discarded.
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        c0 = r0;
        c1 = r1;
        c2 = r2;
        origin = Load(t.getOrigin());
    }
    __m128 operator()(__m128 v) const { return Xyz(_mm_add_ps(Combine(c0, c1, c2, v), origin)); }
    __m128 c0, c1, c2, origin;
};

} // namespace

void RefreshContactPoints(btPersistentManifold& manifold, const btTransform& poseA, const btTransform& poseB) {
    const Pose a(poseA), b(poseB);
    for (int i = manifold.getNumContacts() - 1; i >= 0; --i) {
        btManifoldPoint& p = manifold.getContactPoint(i);
        const __m128 onA = a(Load(p.m_localPointA));
        const __m128 onB = b(Load(p.m_localPointB));
        Store(p.m_positionWorldOnA, onA);
        Store(p.m_positionWorldOnB, onB);
        // Signed along B's normal: positive when the points are apart, negative when they overlap.
        p.m_distance1 = Dot(Xyz(_mm_sub_ps(onA, onB)), Load(p.m_normalWorldOnB));
        ++p.m_lifeTime;
    }
    const btScalar threshold = manifold.getContactBreakingThreshold();
    // Counts down because a removal puts the last point in the freed slot, and that one has
    // already been judged.
    for (int i = manifold.getNumContacts() - 1; i >= 0; --i) {
        btManifoldPoint& p = manifold.getContactPoint(i);
        // The negated test also drops a point whose distance is NaN, which a plain > would keep.
        if (!(p.m_distance1 <= threshold)) {
            manifold.removeContactPoint(i);
            continue;
        }
        // Slid across the normal further than the threshold.
        const __m128 projected = Xyz(_mm_sub_ps(Load(p.m_positionWorldOnA),
                                                Xyz(_mm_mul_ps(Load(p.m_normalWorldOnB), Splat(p.m_distance1)))));
        // With normal (0, 1, 0), A at (0.03, 0.01, 0) and B at the origin, the distance is 0.01
        // and across is (-0.03, 0, 0); its square 0.0009 exceeds 0.0004, so a threshold of 0.02
        // drops the point.
        const __m128 across = Xyz(_mm_sub_ps(Load(p.m_positionWorldOnB), projected));
        if (Dot(across, across) > threshold * threshold) manifold.removeContactPoint(i);
        else if (gContactProcessedCallback)
            (*gContactProcessedCallback)(p, const_cast<btCollisionObject*>(manifold.getBody0()),
                                         const_cast<btCollisionObject*>(manifold.getBody1()));
    }
}

void RefreshContactPoints(btManifoldResult& result) {
    btPersistentManifold& m = *result.getPersistentManifold();
    if (!m.getNumContacts()) return;
    const btCollisionObject* o0 = result.getBody0Wrap()->getCollisionObject();
    const btCollisionObject* o1 = result.getBody1Wrap()->getCollisionObject();
    // The manifold may hold the pair in the opposite order to the result, and local point A
    // belongs to the manifold's body 0, so the poses follow the manifold.
    if (m.getBody0() != o0) RefreshContactPoints(m, o1->getWorldTransform(), o0->getWorldTransform());
    else RefreshContactPoints(m, o0->getWorldTransform(), o1->getWorldTransform());
}

} // namespace engine
