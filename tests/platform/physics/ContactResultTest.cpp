// The manifold result must take new points into a pair's manifold as Bullet's own does: two
// manifolds, one fed through Bullet's result and one through ours, get the same stream of
// points (near old ones, which they replace; far, which they add or, with four held, sort in;
// too far apart, which they refuse), with the pair's bodies in and against the manifold's order.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include "platform/physics/ContactResult.h"

namespace engine {
namespace {

// Comparing bits is stricter than ==: 0 and -0 differ, while two identical NaNs match.
bool SameBits(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

// Points are compared slot by slot, so two manifolds holding the same points in another order do
// not match. This makes the choice of slot for a new or replacing point part of what is checked.
bool SamePoints(const btPersistentManifold& a, const btPersistentManifold& b) {
    if (a.getNumContacts() != b.getNumContacts()) return false;
    for (int i = 0; i < a.getNumContacts(); ++i) {
        const btManifoldPoint& p = a.getContactPoint(i);
        const btManifoldPoint& q = b.getContactPoint(i);
        // sizeof(btVector3) takes in the fourth float as well, so the component that plays no part
        // in the geometry must match too.
        if (!SameBits(&p.m_localPointA, &q.m_localPointA, sizeof(btVector3)) ||
            !SameBits(&p.m_localPointB, &q.m_localPointB, sizeof(btVector3)) ||
            !SameBits(&p.m_positionWorldOnA, &q.m_positionWorldOnA, sizeof(btVector3)) ||
            !SameBits(&p.m_positionWorldOnB, &q.m_positionWorldOnB, sizeof(btVector3)) ||
            !SameBits(&p.m_normalWorldOnB, &q.m_normalWorldOnB, sizeof(btVector3)) ||
            !SameBits(&p.m_lateralFrictionDir1, &q.m_lateralFrictionDir1, sizeof(btVector3)) ||
            !SameBits(&p.m_lateralFrictionDir2, &q.m_lateralFrictionDir2, sizeof(btVector3)) ||
            !SameBits(&p.m_distance1, &q.m_distance1, sizeof(btScalar)) ||
            !SameBits(&p.m_combinedFriction, &q.m_combinedFriction, sizeof(btScalar)) ||
            !SameBits(&p.m_combinedRestitution, &q.m_combinedRestitution, sizeof(btScalar)) ||
            !SameBits(&p.m_combinedRollingFriction, &q.m_combinedRollingFriction, sizeof(btScalar)) ||
            !SameBits(&p.m_appliedImpulse, &q.m_appliedImpulse, sizeof(btScalar)) || p.m_lifeTime != q.m_lifeTime ||
            p.m_partId0 != q.m_partId0 || p.m_partId1 != q.m_partId1 || p.m_index0 != q.m_index0 ||
            p.m_index1 != q.m_index1 || p.m_contactPointFlags != q.m_contactPointFlags)
            return false;
    }
    return true;
}

TEST(ContactResult, TakesPointsIntoTheManifoldAsBulletsResultDoes) {
    btBoxShape shape(btVector3(1, 0.5f, 2));
    btCollisionObject x, y;
    x.setCollisionShape(&shape);
    y.setCollisionShape(&shape);
    // The two bodies are turned and placed differently, so a point converted to the wrong body's
    // local space gets other coordinates.
    x.setWorldTransform(btTransform(btQuaternion(btVector3(1, 2, 3).normalized(), 0.7f), btVector3(3, 1, -2)));
    y.setWorldTransform(btTransform(btQuaternion(btVector3(-2, 1, 1).normalized(), 1.9f), btVector3(3.5f, 0.2f, -2.4f)));
    // Bullet multiplies the pair's values by default: friction 0.7 * 0.9 = 0.63, restitution 0.5 *
    // 0.3 = 0.15.
    x.setFriction(0.7f);
    y.setFriction(0.9f);
    y.setRestitution(0.3f);
    x.setRestitution(0.5f);
    x.setRollingFriction(0.05f);
    // The wrappers refer to the shape, the object and its transform without copying them, so all
    // of these must outlive both results.
    const btCollisionObjectWrapper wx(nullptr, &shape, &x, x.getWorldTransform(), -1, -1);
    const btCollisionObjectWrapper wy(nullptr, &shape, &y, y.getWorldTransform(), -1, -1);
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "bodies against the manifold's order" : "bodies in the manifold's order");
        // Both manifolds have x as their first body in either pass; only the results below
        // exchange the wrappers. A swapped result therefore has to turn each point round before
        // storing it.
        btPersistentManifold bulletManifold(&x, &y, 0, gContactBreakingThreshold, gContactBreakingThreshold);
        btPersistentManifold ourManifold(&x, &y, 0, gContactBreakingThreshold, gContactBreakingThreshold);
        btManifoldResult bullet(swapped ? &wy : &wx, swapped ? &wx : &wy);
        ContactResult ours(swapped ? &wy : &wx, swapped ? &wx : &wy);
        bullet.setPersistentManifold(&bulletManifold);
        ours.setPersistentManifold(&ourManifold);
        // Seeded anew in each pass, so both body orders see the same stream of points.
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> unit(-1, 1);
        for (int k = 0; k < 300; ++k) {
            // Mostly around a few spots, so that new points land on old ones.
            const btVector3 spot(std::round(2 * unit(rng)), 0.3f * std::round(unit(rng)), std::round(2 * unit(rng)));
            // Spots lie on a coarse grid, x and z from -2 to 2 in whole steps and y at -0.3, 0 or
            // 0.3. The jitter is at most 0.01 per axis, so points of one spot stay close and those
            // of different spots stay apart.
            const btVector3 at = x.getWorldTransform().getOrigin() + spot + btVector3(unit(rng), unit(rng), unit(rng)) * 0.01f;
            // Every seventh normal is horizontal and may point mostly along z; the others stay
            // mostly along y.
            const btVector3 normal = btVector3(unit(rng) * 0.3f, k % 7 == 0 ? 0.f : 1.f, unit(rng) * 0.3f).normalized();
            // Negative depth is penetration. A distance above the manifold's breaking threshold is
            // refused: with Bullet's default of 0.02, 0.025 is dropped and 0.015 is kept.
            const btScalar depth = 0.03f * unit(rng);
            bullet.setShapeIdentifiersA(k % 3, k % 5);
            ours.setShapeIdentifiersA(k % 3, k % 5);
            bullet.setShapeIdentifiersB(-1, k % 4);
            ours.setShapeIdentifiersB(-1, k % 4);
            bullet.addContactPoint(normal, at, depth);
            ours.addContactPoint(normal, at, depth);
            // Stops at the first difference, since the points held decide where later ones go.
            ASSERT_TRUE(SamePoints(bulletManifold, ourManifold)) << "after point " << k;
            // Between passes the solver leaves impulses the next replacement must keep.
            for (int i = 0; i < bulletManifold.getNumContacts(); ++i) {
                // Each slot gets its own value, as 123 for k = 12 and i = 3, so an impulse carried
                // over from the wrong slot shows up in the next comparison.
                bulletManifold.getContactPoint(i).m_appliedImpulse = 10.f * k + i;
                ourManifold.getContactPoint(i).m_appliedImpulse = 10.f * k + i;
            }
            // Emptied after points 39, 79 and so on, so that filling up from nothing is also
            // covered repeatedly.
            if (k % 40 == 39) {
                bulletManifold.clearManifold();
                ourManifold.clearManifold();
            }
        }
    }
}

} // namespace
} // namespace engine
