#include "platform/physics/DynamicsWorld.h"

namespace engine {

namespace {

// Damping scales the velocities by (1 - damping) ^ h: by exactly one without any. (Bullet's
// "additional damping" is never asked for: PhysicsWorld::Add leaves it off.)
bool Damped(const btRigidBody& b) { return b.getLinearDamping() != 0 || b.getAngularDamping() != 0; }

} // namespace

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject()) continue;
        if (Damped(*body)) body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    // Bullet predicts each body's pose to compare its motion with the body's threshold; a body
    // without one never gets swept contacts.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0) {
            btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
            return;
        }
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1);
}

} // namespace engine
