#include "platform/physics/ManifoldRefresh.h"

#include <emmintrin.h>
#include <xmmintrin.h>

namespace engine {

namespace {

inline __m128 Load(const btVector3& v) { return _mm_loadu_ps(v.m_floats); }
// A new vector of Bullet's, its fourth lane nought.
inline __m128 Xyz(__m128 v) { return _mm_and_ps(v, _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1))); }
template <int i> inline __m128 Lane(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(i, i, i, i)); }
// x + y, then + z.
inline btScalar Dot(__m128 a, __m128 b) {
    const __m128 p = _mm_mul_ps(a, b);
    return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(p, Lane<1>(p)), _mm_movehl_ps(p, p)));
}

// A pose by the columns of its basis: lane i of the product sums row i's products x, y, z in
// Bullet's order.
struct Pose {
    explicit Pose(const btTransform& t) {
        __m128 r0 = Load(t.getBasis()[0]), r1 = Load(t.getBasis()[1]), r2 = Load(t.getBasis()[2]),
               r3 = _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        c0 = r0;
        c1 = r1;
        c2 = r2;
        origin = Load(t.getOrigin());
    }
    __m128 operator()(__m128 v) const {
        const __m128 turned =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, Lane<0>(v)), _mm_mul_ps(c1, Lane<1>(v))), _mm_mul_ps(c2, Lane<2>(v)));
        return Xyz(_mm_add_ps(Xyz(turned), origin));
    }
    __m128 c0, c1, c2, origin;
};

} // namespace

void RefreshContactPoints(btPersistentManifold& manifold, const btTransform& poseA, const btTransform& poseB) {
    const Pose a(poseA), b(poseB);
    for (int i = manifold.getNumContacts() - 1; i >= 0; --i) {
        btManifoldPoint& p = manifold.getContactPoint(i);
        const __m128 onA = a(Load(p.m_localPointA));
        const __m128 onB = b(Load(p.m_localPointB));
        _mm_storeu_ps(p.m_positionWorldOnA.m_floats, onA);
        _mm_storeu_ps(p.m_positionWorldOnB.m_floats, onB);
        p.m_distance1 = Dot(Xyz(_mm_sub_ps(onA, onB)), Load(p.m_normalWorldOnB));
        ++p.m_lifeTime;
    }
    const btScalar threshold = manifold.getContactBreakingThreshold();
    for (int i = manifold.getNumContacts() - 1; i >= 0; --i) {
        btManifoldPoint& p = manifold.getContactPoint(i);
        if (!(p.m_distance1 <= threshold)) {
            manifold.removeContactPoint(i);
            continue;
        }
        // Slid across the normal further than the threshold.
        const __m128 projected = Xyz(_mm_sub_ps(Load(p.m_positionWorldOnA),
                                                Xyz(_mm_mul_ps(Load(p.m_normalWorldOnB), _mm_set1_ps(p.m_distance1)))));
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
    if (m.getBody0() != o0) RefreshContactPoints(m, o1->getWorldTransform(), o0->getWorldTransform());
    else RefreshContactPoints(m, o0->getWorldTransform(), o1->getWorldTransform());
}

} // namespace engine
