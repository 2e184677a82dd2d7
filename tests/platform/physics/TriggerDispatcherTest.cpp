// The overlap test that stands in for Bullet's box contacts on trigger volumes must find the
// pairs Bullet's box-box routine finds touching, in every orientation.
#include <gtest/gtest.h>

#include <random>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>

#include "platform/physics/TriggerDispatcher.h"

using namespace engine;

namespace {

// The deepest contact Bullet's box-box routine reports (negative: overlapping), or a large
// value when it reports none.
float BulletDistance(const btTransform& a, const btVector3& halfA, const btTransform& b, const btVector3& halfB) {
    btBoxShape boxA(halfA), boxB(halfB);
    btBoxBoxDetector detector(&boxA, &boxB);
    btDiscreteCollisionDetectorInterface::ClosestPointInput input;
    input.m_transformA = a;
    input.m_transformB = b;
    btPointCollector result;
    detector.getClosestPoints(input, result, nullptr);
    return result.m_hasResult ? result.m_distance : 1e9f;
}

} // namespace

TEST(TriggerDispatcherTest, BoxOverlapMatchesBulletsDistance) {
    std::mt19937 random(5);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    int overlapping = 0, apart = 0;
    for (int i = 0; i < 4000; ++i) {
        btQuaternion qa(btVector3(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)).normalized(), uniform(0, 6.3f));
        btQuaternion qb(btVector3(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)).normalized(), uniform(0, 6.3f));
        // Every fourth pair is axis-aligned, where parallel edges meet.
        if (i % 4 == 0) qa = qb = btQuaternion::getIdentity();
        const btTransform a(qa, btVector3(uniform(-3, 3), uniform(-3, 3), uniform(-3, 3)));
        const btTransform b(qb, btVector3(uniform(-3, 3), uniform(-3, 3), uniform(-3, 3)));
        const btVector3 halfA(uniform(0.2f, 2.5f), uniform(0.2f, 2.5f), uniform(0.2f, 2.5f));
        const btVector3 halfB(uniform(0.2f, 2.5f), uniform(0.2f, 2.5f), uniform(0.2f, 2.5f));
        const float distance = BulletDistance(a, halfA, b, halfB);
        if (std::fabs(distance) < 1e-4f) continue; // too close to call for either
        const bool overlap = BoxesOverlap(a, halfA, b, halfB);
        EXPECT_EQ(overlap, distance < 0) << "pair " << i << " distance " << distance;
        ++(distance < 0 ? overlapping : apart);
    }
    EXPECT_GT(overlapping, 500);
    EXPECT_GT(apart, 500);
}
