// The world's fat tree leaves: a body's proxy keeps Bullet's exact box, which the ray casts
// read, its leaf always holds that box, and a fast body still meets what lies in its way. And
// its own gyroscopic step must turn a tumbling body as Bullet's does, and its step of a body
// no contact holds push it as Bullet's solver does.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>

#include "platform/physics/DynamicsWorld.h"

namespace engine {
namespace {

struct World {
    World() {
        dynamics.setGravity(btVector3(0, 0, 0));
        wallObject.setCollisionShape(&wallShape);
        wallObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 60)));
        dynamics.addCollisionObject(&wallObject);
        compound.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.2f, 0)), &part);
        btVector3 inertia;
        compound.calculateLocalInertia(1000, inertia);
        body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1000, nullptr, &compound, inertia));
        body->setActivationState(DISABLE_DEACTIVATION);
        dynamics.addRigidBody(body.get());
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    btBoxShape wallShape{btVector3(20, 5, 0.5f)};
    btCollisionObject wallObject;
    btBoxShape part{btVector3(0.9f, 0.5f, 2.1f)};
    btCompoundShape compound{false};
    std::unique_ptr<btRigidBody> body;
};

TEST(DynamicsWorld, FatLeavesHoldTheExactBoxAndStillMeetWhatLiesAhead) {
    World w;
    // 40 m/s, turning: the box leaves Bullet's own padding at every step.
    w.body->setLinearVelocity(btVector3(2, 0, 40));
    w.body->setAngularVelocity(btVector3(0, 0.8f, 0));
    const float h = 0.02f;
    int refits = 0, touching = 0;
    btDbvtVolume last;
    for (int s = 0; s < 100; ++s) {
        w.dynamics.stepSimulation(h, 0, h);
        w.dynamics.SetBodyBox(*w.body, w.body->getLinearVelocity() * h);
        btVector3 lo, hi;
        w.compound.getAabb(w.body->getWorldTransform(), lo, hi);
        const btVector3 t(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
        lo -= t;
        hi += t;
        const auto* proxy = static_cast<const btDbvtProxy*>(w.body->getBroadphaseHandle());
        ASSERT_EQ(std::memcmp(&proxy->m_aabbMin, &lo, sizeof lo), 0) << "step " << s;
        ASSERT_EQ(std::memcmp(&proxy->m_aabbMax, &hi, sizeof hi), 0) << "step " << s;
        ASSERT_TRUE(proxy->leaf->volume.Contain(btDbvtVolume::FromMM(lo, hi))) << "step " << s;
        if (s == 0 || std::memcmp(&last, &proxy->leaf->volume, sizeof last) != 0) ++refits;
        last = proxy->leaf->volume;
        for (int i = 0; i < w.dispatcher.getNumManifolds(); ++i)
            touching += w.dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0;
        if (touching) break;
    }
    // The body reached the wall, about 1.4 s away...
    EXPECT_GT(touching, 0);
    // ... refitting its leaf every few steps only.
    EXPECT_LT(refits, 25);
}

// Our world and Bullet's own side by side, for a lopsided box body in each.
struct AlongsideBullet {
    AlongsideBullet() { box.calculateLocalInertia(800, inertia); }
    // The lopsided box, tilted, standing `height` up.
    btRigidBody::btRigidBodyConstructionInfo Body(float height) {
        btRigidBody::btRigidBodyConstructionInfo info(800, nullptr, &box, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion(btVector3(1, 2, 3).normalized(), 0.9f), btVector3(0, height, 0));
        return info;
    }
    // Each world with its own copy of the body.
    std::array<std::pair<btDiscreteDynamicsWorld*, btRigidBody*>, 2> Each(btRigidBody& inOurs, btRigidBody& inBullets) {
        return {{{&ours, &inOurs}, {&bullet, &inBullets}}};
    }
    btBoxShape box{btVector3(0.4f, 1.1f, 2.3f)};
    btVector3 inertia;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase oursBroadphase, bulletBroadphase;
    btSequentialImpulseConstraintSolver oursSolver, bulletSolver;
    DynamicsWorld ours{&dispatcher, &oursBroadphase, &oursSolver, &config};
    btDiscreteDynamicsWorld bullet{&dispatcher, &bulletBroadphase, &bulletSolver, &config};
};

TEST(DynamicsWorld, TumblingBodyTurnsAsInBulletsOwnWorld) {
    // A lopsided body spinning about an axis between its principal ones, weightless and alone.
    AlongsideBullet w;
    const btRigidBody::btRigidBodyConstructionInfo info = w.Body(5);
    btRigidBody a(info), b(info);
    for (auto [world, body] : w.Each(a, b)) {
        world->setGravity(btVector3(0, 0, 0));
        body->setActivationState(DISABLE_DEACTIVATION);
        body->setAngularVelocity(btVector3(3, -1.5f, 2));
        world->addRigidBody(body);
    }
    for (int s = 0; s < 300; ++s) {
        w.ours.stepSimulation(0.02f, 0, 0.02f);
        w.bullet.stepSimulation(0.02f, 0, 0.02f);
    }
    // Six seconds of tumbling: the same turn, to rounding.
    EXPECT_LT((a.getAngularVelocity() - b.getAngularVelocity()).length(), 1e-3f);
    EXPECT_LT((a.getWorldTransform().getRotation() - b.getWorldTransform().getRotation()).length(), 1e-3f);
    EXPECT_GT((b.getAngularVelocity() - btVector3(3, -1.5f, 2)).length(), 0.5f); // it did precess
}

// A body no contact holds is stepped without the solver, as the solver would step it: pushed
// by gravity, its forces and its torque to the same bits as in Bullet's own world.
TEST(DynamicsWorld, BodyWithoutContactsIsPushedAsBulletsSolverPushesIt) {
    AlongsideBullet w;
    const btRigidBody::btRigidBodyConstructionInfo info = w.Body(50);
    btRigidBody a(info), b(info);
    for (auto [world, body] : w.Each(a, b)) {
        body->setActivationState(DISABLE_DEACTIVATION);
        body->setFlags(0); // no gyroscopic step: nothing for the solver to do
        body->setLinearVelocity(btVector3(-0.f, 2, 7));
        body->setAngularVelocity(btVector3(0.3f, 0, 0));
        world->addRigidBody(body);
    }
    for (int s = 0; s < 100; ++s) {
        for (btRigidBody* body : {&a, &b}) {
            body->applyCentralForce(btVector3(300.f * (s % 7), 50, -90.f * (s % 3)));
            // Turning back and forth about nought, where the last bits of the push still show.
            const btScalar sign = s % 2 ? 1.f : -1.f;
            body->applyTorque(btVector3(40.f * (s % 5) - 70, 13 + s, 29.f * (s % 4) + 1) * sign);
        }
        w.ours.stepSimulation(0.02f, 0, 0.02f);
        w.bullet.stepSimulation(0.02f, 0, 0.02f);
        ASSERT_EQ(std::memcmp(&a.getLinearVelocity(), &b.getLinearVelocity(), sizeof(btVector3)), 0) << "at step " << s;
        ASSERT_EQ(std::memcmp(&a.getAngularVelocity(), &b.getAngularVelocity(), sizeof(btVector3)), 0) << "at step " << s;
        ASSERT_EQ(std::memcmp(&a.getWorldTransform(), &b.getWorldTransform(), sizeof(btTransform)), 0) << "at step " << s;
    }
}

// A kinematic body that joins after the world has stepped, or leaves and comes back, still
// takes its velocity from how it was moved.
TEST(DynamicsWorld, KinematicBodyJoiningLaterTakesItsVelocityFromItsMoves) {
    World w;
    btBoxShape shape(btVector3(1, 1, 1));
    btRigidBody mover(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &shape));
    mover.setCollisionFlags(mover.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    mover.setActivationState(DISABLE_DEACTIVATION);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        w.dynamics.stepSimulation(0.02f, 0, 0.02f);
        w.dynamics.addRigidBody(&mover);
        btVector3 at(0, -20, 0);
        for (int s = 0; s < 5; ++s) {
            at += btVector3(0.1f, 0, 0);
            mover.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
            w.dynamics.stepSimulation(0.02f, 0, 0.02f);
        }
        EXPECT_NEAR(mover.getLinearVelocity().x(), 5, 1e-3f);
        w.dynamics.removeRigidBody(&mover);
        mover.setLinearVelocity(btVector3(0, 0, 0));
    }
}

} // namespace
} // namespace engine
