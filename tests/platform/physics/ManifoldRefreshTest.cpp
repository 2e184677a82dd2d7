// A manifold's refresh must move its points with the bodies and drop the same ones as Bullet's
// own: two manifolds fed the same points, one refreshed by Bullet and one by ours, while the
// bodies drift, turn and part (points come apart along the normal or slide off across it).
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/physics/ManifoldRefresh.h"

namespace engine {
namespace {

bool SameBits(const btVector3& a, const btVector3& b) { return std::memcmp(a.m_floats, b.m_floats, sizeof a.m_floats) == 0; }

bool SamePoints(const btPersistentManifold& a, const btPersistentManifold& b) {
    if (a.getNumContacts() != b.getNumContacts()) return false;
    for (int i = 0; i < a.getNumContacts(); ++i) {
        const btManifoldPoint& p = a.getContactPoint(i);
        const btManifoldPoint& q = b.getContactPoint(i);
        if (!SameBits(p.m_localPointA, q.m_localPointA) || !SameBits(p.m_positionWorldOnA, q.m_positionWorldOnA) ||
            !SameBits(p.m_positionWorldOnB, q.m_positionWorldOnB) ||
            std::memcmp(&p.m_distance1, &q.m_distance1, sizeof(btScalar)) != 0 || p.m_lifeTime != q.m_lifeTime ||
            std::memcmp(&p.m_appliedImpulse, &q.m_appliedImpulse, sizeof(btScalar)) != 0)
            return false;
    }
    return true;
}

TEST(ManifoldRefresh, MovesAndDropsPointsAsBulletDoes) {
    btCollisionObject x, y;
    btPersistentManifold bullet(&x, &y, 0, gContactBreakingThreshold, gContactBreakingThreshold);
    btPersistentManifold ours(&x, &y, 0, gContactBreakingThreshold, gContactBreakingThreshold);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1, 1);
    btTransform poseA(btQuaternion(btVector3(1, 2, 3).normalized(), 0.4f), btVector3(3, 1, -2));
    btTransform poseB(btQuaternion(btVector3(-2, 1, 1).normalized(), 1.1f), btVector3(3.2f, 0.1f, -2.5f));
    int dropped = 0;
    for (int step = 0; step < 400; ++step) {
        // A new point where the bodies meet now, at most a centimetre apart along its normal.
        if (step % 3 == 0) {
            const btVector3 onB = poseB.getOrigin() + btVector3(unit(rng), unit(rng), unit(rng)) * 0.5f;
            const btVector3 normal = btVector3(unit(rng), 1, unit(rng)).normalized();
            const btScalar depth = 0.01f * unit(rng);
            const btVector3 onA = onB + normal * depth;
            btManifoldPoint p(poseA.invXform(onA), poseB.invXform(onB), normal, depth);
            p.m_positionWorldOnA = onA;
            p.m_positionWorldOnB = onB;
            p.m_appliedImpulse = 100.f * step;
            ASSERT_EQ(bullet.addManifoldPoint(p), ours.addManifoldPoint(p));
        }
        // The bodies drift by up to a centimetre and turn a little; some steps they part.
        const btScalar reach = step % 50 < 5 ? 0.05f : 0.01f;
        poseB.setOrigin(poseB.getOrigin() + btVector3(unit(rng), unit(rng), unit(rng)) * reach);
        poseB.setRotation(poseB.getRotation() * btQuaternion(btVector3(unit(rng), 1, unit(rng)).normalized(), 0.02f * unit(rng)));
        poseA.setOrigin(poseA.getOrigin() + btVector3(unit(rng), unit(rng), unit(rng)) * 0.002f);
        const int before = bullet.getNumContacts();
        bullet.refreshContactPoints(poseA, poseB);
        RefreshContactPoints(ours, poseA, poseB);
        dropped += before - bullet.getNumContacts();
        ASSERT_TRUE(SamePoints(bullet, ours)) << "at step " << step;
    }
    EXPECT_GT(dropped, 50);
}

} // namespace
} // namespace engine
