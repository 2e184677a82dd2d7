#include "platform/physics/DynamicsWorld.h"

#include <cstring>

#include "platform/physics/BulletLanes.h"
#include "platform/physics/GyroscopicStep.h"

namespace engine {

namespace {

// A refitted leaf reaches this many steps of the body's travel ahead, and this far around it.
constexpr btScalar kStepsAhead = 8;
constexpr btScalar kPadding = 0.15f;

// Bullet parks a body whose box is absurdly large (and says so): such boxes are left to it.
bool Sane(const btVector3& lo, const btVector3& hi) { return (hi - lo).length2() < btScalar(1e11); }

// Bullet's stage lists: a proxy joins at the head.
void Link(btDbvtProxy* proxy, btDbvtProxy*& list) {
    proxy->links[0] = nullptr;
    proxy->links[1] = list;
    if (list) list->links[0] = proxy;
    list = proxy;
}

void Unlink(btDbvtProxy* proxy, btDbvtProxy*& list) {
    if (proxy->links[0]) proxy->links[0]->links[1] = proxy->links[1];
    else list = proxy->links[1];
    if (proxy->links[1]) proxy->links[1]->links[0] = proxy->links[0];
}

btVector3 Threshold() { return btVector3(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold); }

// Damping scales the velocities by (1 - damping) ^ h: by exactly one without any. (Bullet's
// "additional damping" is never asked for: PhysicsWorld::Add leaves it off.)
bool Damped(const btRigidBody& b) { return b.getLinearDamping() != 0 || b.getAngularDamping() != 0; }

// Sets the marks, by world index, of the manifold's two objects.
void Mark(btAlignedObjectArray<char>& marks, const btPersistentManifold& m, char value) {
    for (const btCollisionObject* o : {m.getBody0(), m.getBody1()})
        if (o->getWorldArrayIndex() >= 0 && o->getWorldArrayIndex() < marks.size()) marks[o->getWorldArrayIndex()] = value;
}

// Whether two vectors hold the same bits, as btVector3's == compares them (all four lanes).
bool SameBits(const btVector3& a, const btVector3& b) { return std::memcmp(a.m_floats, b.m_floats, sizeof a.m_floats) == 0; }

// The same for poses, as btTransform's == compares them (the basis without its rows' fourth lanes).
bool SamePose(const btTransform& a, const btTransform& b) {
    for (int r = 0; r < 3; ++r)
        if (std::memcmp(a.getBasis()[r].m_floats, b.getBasis()[r].m_floats, 3 * sizeof(btScalar)) != 0) return false;
    return SameBits(a.getOrigin(), b.getOrigin());
}

// A body's velocities plus the push of its forces over the step h, (v + 0) + F / m h and
// (w + 0) + (T I^-1) h, as Bullet's vector arithmetic works them, four lanes at a time: each
// lane gets the same operations, and the torque's product with the inertia sums its rows'
// lanes in Bullet's order.
void PushedVelocities(const btRigidBody& b, btScalar h, btVector3& linear, btVector3& angular) {
    using namespace bt;
    const __m128 zero = _mm_setzero_ps(), step = Splat(h);
    const __m128 force = _mm_mul_ps(_mm_mul_ps(Load(b.getTotalForce()), Splat(b.getInvMass())), step);
    Store(linear, Xyz(_mm_add_ps(_mm_add_ps(Load(b.getLinearVelocity()), zero), force)));
    const btMatrix3x3& m = b.getInvInertiaTensorWorld();
    const __m128 turned = Combine(Load(m[0]), Load(m[1]), Load(m[2]), Load(b.getTotalTorque()));
    Store(angular, Xyz(_mm_add_ps(_mm_add_ps(Load(b.getAngularVelocity()), zero), _mm_mul_ps(turned, step))));
}

} // namespace

void DynamicsWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
    rigidListed_ = false;
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
}

void DynamicsWorld::addRigidBody(btRigidBody* body) {
    rigidListed_ = false;
    btDiscreteDynamicsWorld::addRigidBody(body);
}

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    rigidListed_ = false;
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
    rigidListed_ = false;
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

void DynamicsWorld::removeCollisionObject(btCollisionObject* object) {
    rigidListed_ = false;
    btDiscreteDynamicsWorld::removeCollisionObject(object);
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    // Bullet's own pass, over the rigid bodies alone (which object is one never changes).
    if (!rigidListed_) {
        rigidBodies_.resize(0);
        for (int i = 0; i < m_collisionObjects.size(); ++i)
            if (btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i])) rigidBodies_.push_back(body);
        rigidListed_ = true;
    }
    for (int i = 0; i < rigidBodies_.size(); ++i) {
        btRigidBody* body = rigidBodies_[i];
        // To work out its velocity at the next step.
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) body->saveKinematicState(timeStep);
    }
}

void DynamicsWorld::synchronizeMotionStates() {
    // Bullet's pass does nothing for a body without a motion state.
    bool any = m_synchronizeAllMotionStates;
    for (int i = 0; i < m_nonStaticRigidBodies.size() && !any; ++i) any = m_nonStaticRigidBodies[i]->getMotionState() != nullptr;
    if (any) btDiscreteDynamicsWorld::synchronizeMotionStates();
}

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    // Bullet predicts each body's pose for its swept box and for swept contacts. Boxes are fat
    // here anyway (FitBox), and only a body with a motion threshold gets swept contacts.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject()) continue;
        if (Damped(*body)) body->applyDamping(timeStep);
        if (body->getCcdSquareMotionThreshold() != 0)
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

bool DynamicsWorld::Islandless() const {
    if (m_constraints.size() != 0) return false;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        const btRigidBody* b = m_nonStaticRigidBodies[i];
        if (!b->isStaticOrKinematicObject() && b->getActivationState() != DISABLE_DEACTIVATION) return false;
    }
    return true;
}

void DynamicsWorld::calculateSimulationIslands() {
    if (!Islandless()) btDiscreteDynamicsWorld::calculateSimulationIslands();
}

void DynamicsWorld::updateActivationState(btScalar timeStep) {
    // Bullet's pass neither puts to sleep nor wakes a body that may never sleep.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        const btRigidBody* b = m_nonStaticRigidBodies[i];
        if (b && b->getActivationState() != DISABLE_DEACTIVATION) {
            btDiscreteDynamicsWorld::updateActivationState(timeStep);
            return;
        }
    }
}

void DynamicsWorld::solveConstraints(btContactSolverInfo& info) {
    if (!Islandless()) {
        btDiscreteDynamicsWorld::solveConstraints(info);
        return;
    }
    // Bullet's islands hold the bodies it moves, kinematic ones aside, and the manifolds that
    // need a response.
    touching_.resize(0);
    // All clear between steps: only the marks of touching_ are set, and cleared after.
    if (touched_.size() < m_collisionObjects.size()) touched_.resize(m_collisionObjects.size(), 0);
    for (int i = 0; i < m_dispatcher1->getNumManifolds(); ++i) {
        btPersistentManifold* m = m_dispatcher1->getManifoldByIndexInternal(i);
        if (m->getNumContacts() > 0 && m_dispatcher1->needsResponse(m->getBody0(), m->getBody1())) {
            touching_.push_back(m);
            Mark(touched_, *m, 1);
        }
    }
    // The gyroscopic step Bullet's solver would take for each body, taken here more cheaply;
    // the solver adds it to the velocity it hands back, so it is added to the velocity it
    // starts from.
    const btScalar h = info.m_timeStep;
    const int gyroscopicFlags =
        BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    gyroscopic_.resize(0);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* b = m_nonStaticRigidBodies[i];
        if (!b->isStaticOrKinematicObject() && b->getInvMass() != 0 &&
            (b->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY)) {
            b->setFlags(b->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
            gyroscopic_.push_back(b);
        }
    }
    AddGyroscopicImpulses(gyroscopic_.size() ? &gyroscopic_[0] : nullptr, gyroscopic_.size(), h);
    solving_.resize(0);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* b = m_nonStaticRigidBodies[i];
        if (b->isStaticOrKinematicObject()) continue;
        const int index = b->getWorldArrayIndex();
        if ((index >= 0 && index < touched_.size() && touched_[index]) || (b->getFlags() & gyroscopicFlags)) {
            solving_.push_back(b);
            continue;
        }
        // No contact holds this body, so the solver would find no change for it and hand back
        // its velocities plus the push of its forces over the step: done here, to the same
        // bits (the +0 is the solver's change, which turns a velocity of -0 into +0).
        btVector3 linear, angular;
        PushedVelocities(*b, h, linear, angular);
        b->setLinearVelocity(linear);
        b->setAngularVelocity(angular);
    }
    for (int i = 0; i < touching_.size(); ++i) Mark(touched_, *touching_[i], 0);
    m_constraintSolver->prepareSolve(solving_.size(), touching_.size());
    m_constraintSolver->solveGroup(solving_.size() ? &solving_[0] : nullptr, solving_.size(),
                                   touching_.size() ? &touching_[0] : nullptr, touching_.size(), nullptr, 0, info,
                                   m_debugDrawer, m_dispatcher1);
    m_constraintSolver->allSolved(info, m_debugDrawer);
    for (int i = 0; i < gyroscopic_.size(); ++i)
        gyroscopic_[i]->setFlags(gyroscopic_[i]->getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
}

void DynamicsWorld::updateAabbs() {
    // Bullet's own pass, but for the bodies it moves: their boxes at their poses now, in fat
    // leaves that reach a few steps of travel ahead (Bullet's reach one predicted step).
    const btScalar h = getDispatchInfo().m_timeStep;
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (!(m_forceUpdateAllAabbs || o->isActive())) continue;
        btRigidBody* body = btRigidBody::upcast(o);
        if (!body || body->isStaticOrKinematicObject() || body->getCcdSquareMotionThreshold() != 0) {
            updateSingleAabb(o);
            continue;
        }
        // Most bodies are where the last step left them, boxed then for the ray casts.
        if (StillPlaced(*body, i)) continue;
        if (!PlaceBox(*body, body->getLinearVelocity() * h)) updateSingleAabb(o);
    }
}

bool DynamicsWorld::StillPlaced(const btRigidBody& body, int index) const {
    if (index >= placed_.size()) return false;
    const Placed& p = placed_[index];
    const auto* proxy = static_cast<const btDbvtProxy*>(body.getBroadphaseHandle());
    const btCollisionShape* shape = body.getCollisionShape();
    // In the current stage inside its leaf, FitBox would set the very box the proxy holds.
    // The numbers are compared bit for bit: a record holds only a finite pose and box (PlaceBox
    // keeps none of a box Bullet must see to), so equal bits are equal numbers, and numbers
    // equal but for the sign of a zero merely have FitBox set the same box again.
    return p.object == &body && p.shape == shape && proxy && proxy->stage == tree_.m_stageCurrent &&
           (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE ||
            static_cast<const btCompoundShape*>(shape)->getUpdateRevision() == p.revision) &&
           SamePose(p.pose, body.getWorldTransform()) && SameBits(p.lo, proxy->m_aabbMin) && SameBits(p.hi, proxy->m_aabbMax);
}

void DynamicsWorld::SetBodyBox(btRigidBody& body, const btVector3& travel) {
    if (body.isStaticOrKinematicObject() || !PlaceBox(body, travel)) updateSingleAabb(&body);
}

bool DynamicsWorld::PlaceBox(btRigidBody& body, const btVector3& travel) {
    btVector3 lo, hi;
    body.getCollisionShape()->getAabb(body.getWorldTransform(), lo, hi);
    lo -= Threshold();
    hi += Threshold();
    if (!Sane(lo, hi)) return false;
    FitBox(body, lo, hi, travel);
    const int index = body.getWorldArrayIndex();
    if (index < 0) return true;
    if (placed_.size() <= index) placed_.resize(m_collisionObjects.size());
    Placed& p = placed_[index];
    p.object = &body;
    p.shape = body.getCollisionShape();
    p.revision = p.shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE
                     ? static_cast<const btCompoundShape*>(p.shape)->getUpdateRevision()
                     : -1;
    p.pose = body.getWorldTransform();
    p.lo = lo;
    p.hi = hi;
    return true;
}

void DynamicsWorld::FitBox(btCollisionObject& object, const btVector3& lo, const btVector3& hi,
                           const btVector3& travel) {
    auto* proxy = static_cast<btDbvtProxy*>(object.getBroadphaseHandle());
    // Inside its leaf in the tree of moving proxies, Bullet would change no tree; it still
    // marks the proxy as moved in this step, which keeps it in that tree: once a step will do.
    if (proxy->stage != btDbvtBroadphase::STAGECOUNT && proxy->leaf->volume.Contain(btDbvtVolume::FromMM(lo, hi))) {
        // What Bullet's setAabb does for a box inside its leaf, without its detour through the
        // tree's update: the proxy moves to the current stage's list.
        if (proxy->stage != tree_.m_stageCurrent) {
            ++tree_.m_updates_call;
            Unlink(proxy, tree_.m_stageRoots[proxy->stage]);
            proxy->stage = tree_.m_stageCurrent;
            Link(proxy, tree_.m_stageRoots[proxy->stage]);
        }
        proxy->m_aabbMin = lo;
        proxy->m_aabbMax = hi;
        return;
    }
    const btVector3 ahead = travel * kStepsAhead;
    const btVector3 pad(kPadding, kPadding, kPadding);
    btVector3 fatLo = lo + ahead, fatHi = hi + ahead;
    fatLo.setMin(lo);
    fatHi.setMax(hi);
    tree_.setAabb(proxy, fatLo - pad, fatHi + pad, m_dispatcher1);
    proxy->m_aabbMin = lo;
    proxy->m_aabbMax = hi;
}

} // namespace engine
