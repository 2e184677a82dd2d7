// The solver's own loops over the contact and friction rows must leave every body exactly as
// Bullet's solver does: a pile of boxes thrown sideways onto the ground and into each other
// rests, slides, bounces and is pushed out of the ground through the same bits in both worlds.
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
        world.addCollisionObject(&ground);
        btVector3 inertia;
        boxShape.calculateLocalInertia(900, inertia);
        for (int i = 0; i < 12; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(900, nullptr, &boxShape, inertia);
            // The lowest row starts 8 cm into the ground: the split-impulse pass pushes it out.
            const btVector3 at((i % 4) * 1.7f, 0.42f + (i / 4) * 1.3f, (i % 3) * 0.9f);
            info.m_startWorldTransform = btTransform(btQuaternion(btVector3(i, 1, 2).normalized(), 0.2f * i), at);
            info.m_friction = 0.3f + 0.05f * i;
            bodies.push_back(std::make_unique<btRigidBody>(info));
            btRigidBody& b = *bodies.back();
            b.setActivationState(DISABLE_DEACTIVATION);
            // Thrown towards the middle, hard enough for friction to reach its bound.
            b.setLinearVelocity(btVector3(3 - (i % 4) * 2.f, 0, 1.5f - (i % 3)));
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
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

bool SameBits(const btRigidBody& a, const btRigidBody& b) {
    return std::memcmp(&a.getWorldTransform(), &b.getWorldTransform(), sizeof(btTransform)) == 0 &&
           std::memcmp(&a.getLinearVelocity(), &b.getLinearVelocity(), sizeof(btVector3)) == 0 &&
           std::memcmp(&a.getAngularVelocity(), &b.getAngularVelocity(), sizeof(btVector3)) == 0;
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
        touching = std::max(touching, ours.dispatcher.getNumManifolds());
    }
    EXPECT_GT(touching, 12); // boxes met the ground and each other
}

} // namespace
} // namespace engine
