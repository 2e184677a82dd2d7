// The solver's own set-up of the contact and friction rows, and its loops over them, must leave
// every body and contact point exactly as Bullet's solver does: a pile of boxes thrown sideways
// onto the ground, into each other and against a kinematic block rests, slides, bounces and is
// pushed out of the ground through the same bits in both worlds. Some boxes roll with rolling
// friction, whose manifolds Bullet sets up; the others bounce or not.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/physics/ContactSolver.h"

namespace engine {
namespace {

template <class Solver>
struct Pile {
    Pile() {
        world.setGravity(btVector3(0, -9.81f, 0));
        ground.setCollisionShape(&groundShape);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0)));
        ground.setFriction(0.8f);
        ground.setRestitution(0.5f);
        world.addCollisionObject(&ground);
        // A body that takes part in the contacts but that no impulse moves.
        btRigidBody::btRigidBodyConstructionInfo still(0, nullptr, &boxShape);
        still.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(2.5f, 0.5f, -2.2f));
        block = std::make_unique<btRigidBody>(still);
        block->setCollisionFlags(block->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        block->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(block.get());
        btVector3 inertia;
        boxShape.calculateLocalInertia(900, inertia);
        for (int i = 0; i < 12; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(900, nullptr, &boxShape, inertia);
            // The lowest row starts 8 cm into the ground: the split-impulse pass pushes it out.
            const btVector3 at((i % 4) * 1.7f, 0.42f + (i / 4) * 1.3f, (i % 3) * 0.9f);
            info.m_startWorldTransform = btTransform(btQuaternion(btVector3(i, 1, 2).normalized(), 0.2f * i), at);
            info.m_friction = 0.3f + 0.05f * i;
            info.m_restitution = (i % 2) * 0.4f;
            info.m_rollingFriction = i % 5 == 0 ? 0.1f : 0.f;
            bodies.push_back(std::make_unique<btRigidBody>(info));
            btRigidBody& b = *bodies.back();
            b.setActivationState(DISABLE_DEACTIVATION);
            // Thrown towards the middle, hard enough for friction to reach its bound.
            b.setLinearVelocity(btVector3(3 - (i % 4) * 2.f, -1, 1.5f - (i % 3)));
            b.setAngularVelocity(btVector3(0, 0.5f * (i % 5), 0));
            world.addRigidBody(&b);
        }
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    Solver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(50, 1, 50)};
    btBoxShape boxShape{btVector3(0.8f, 0.5f, 1.9f)};
    btCollisionObject ground;
    std::unique_ptr<btRigidBody> block;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

bool SameBits(const btRigidBody& a, const btRigidBody& b) {
    return std::memcmp(&a.getWorldTransform(), &b.getWorldTransform(), sizeof(btTransform)) == 0 &&
           std::memcmp(&a.getLinearVelocity(), &b.getLinearVelocity(), sizeof(btVector3)) == 0 &&
           std::memcmp(&a.getAngularVelocity(), &b.getAngularVelocity(), sizeof(btVector3)) == 0;
}

// The points' impulses (the next step's warm start) and friction directions.
bool SameBits(const btPersistentManifold& a, const btPersistentManifold& b) {
    if (a.getNumContacts() != b.getNumContacts()) return false;
    for (int j = 0; j < a.getNumContacts(); ++j) {
        const btManifoldPoint& p = a.getContactPoint(j);
        const btManifoldPoint& q = b.getContactPoint(j);
        if (std::memcmp(&p.m_appliedImpulse, &q.m_appliedImpulse, sizeof(btScalar)) != 0 ||
            std::memcmp(&p.m_appliedImpulseLateral1, &q.m_appliedImpulseLateral1, sizeof(btScalar)) != 0 ||
            std::memcmp(&p.m_lateralFrictionDir1, &q.m_lateralFrictionDir1, sizeof(btVector3)) != 0)
            return false;
    }
    return true;
}

TEST(ContactSolver, PileMovesAsUnderBulletsSolver) {
    Pile<ContactSolver> ours;
    Pile<btSequentialImpulseConstraintSolver> bullet;
    int touching = 0;
    for (int s = 0; s < 150; ++s) {
        ours.world.stepSimulation(0.02f, 0, 0.02f);
        bullet.world.stepSimulation(0.02f, 0, 0.02f);
        for (std::size_t i = 0; i < ours.bodies.size(); ++i)
            ASSERT_TRUE(SameBits(*ours.bodies[i], *bullet.bodies[i])) << "body " << i << " at step " << s;
        ASSERT_EQ(ours.dispatcher.getNumManifolds(), bullet.dispatcher.getNumManifolds());
        for (int m = 0; m < ours.dispatcher.getNumManifolds(); ++m)
            ASSERT_TRUE(SameBits(*ours.dispatcher.getManifoldByIndexInternal(m), *bullet.dispatcher.getManifoldByIndexInternal(m)))
                << "manifold " << m << " at step " << s;
        touching = std::max(touching, ours.dispatcher.getNumManifolds());
    }
    EXPECT_GT(touching, 12); // boxes met the ground and each other
}

} // namespace
} // namespace engine
