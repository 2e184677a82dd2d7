#pragma once
// Bullet's dynamics world, spared the per-step work our bodies never need, and with fat tree
// boxes for moving bodies.
// - Bullet asks every body, at every step, for its damping and whether it moves fast enough
//   for swept contacts, though ours have neither (drag is applied before the step, fast
//   bodies are swept by SweepFastBody).
// - Bullet refits a body's leaf in its broadphase tree, and looks for new pairs against both
//   trees, whenever the body's box leaves the leaf, which it pads by a few centimetres only: a
//   car at speed does so at every step. Here a leaf that must grow reaches some steps ahead
//   along the body's motion, so that it holds the box for a while; the body's box itself need
//   no longer reach to the pose Bullet predicts (which it then predicts no more). The proxy
//   keeps the body's exact box at its pose, which the ray casts and the dispatcher's far-pair
//   test read; only the pairs, which the narrow phase tests part by part anyway, come from the
//   fatter leaves.
// - Bullet walks every collision object at every step for the kinematic bodies among them;
//   here only the rigid bodies, listed whenever objects come or go. And it hands each body's
//   pose to its motion state, which ours have none of.
// - Bullet sorts the bodies into islands at every step, so that sleeping ones can be left out
//   of the solver; ours never sleep, so with no joints the solver takes all of them at once,
//   with the manifolds that hold contact points (empty ones add no constraint). A body that no
//   such manifold holds is stepped as the solver would, without it.
#include <btBulletDynamicsCommon.h>

namespace engine {

class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btDispatcher* dispatcher, btDbvtBroadphase* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), tree_(*broadphase) {}

    void updateAabbs() override;
    void synchronizeMotionStates() override;
    // Objects coming and going, noted for the list of rigid bodies.
    void addCollisionObject(btCollisionObject* object, int group = btBroadphaseProxy::StaticFilter,
                            int mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter) override;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;
    void removeCollisionObject(btCollisionObject* object) override;

    // The body's box at its pose, between steps; it may move by `travel` in the next step.
    void SetBodyBox(btRigidBody& body, const btVector3& travel);

protected:
    void saveKinematicState(btScalar timeStep) override;
    void predictUnconstraintMotion(btScalar timeStep) override;
    void createPredictiveContacts(btScalar timeStep) override;
    void calculateSimulationIslands() override;
    void updateActivationState(btScalar timeStep) override;
    void solveConstraints(btContactSolverInfo& info) override;

private:
    // FitBox with the body's box at its pose; false when Bullet must see to an absurd box.
    bool PlaceBox(btRigidBody& body, const btVector3& travel);
    // Hands the broadphase the exact box lo..hi of a moving object, refitting its leaf fat when
    // the box has left it.
    void FitBox(btCollisionObject& object, const btVector3& lo, const btVector3& hi, const btVector3& travel);

    // Whether the body's box is still the one PlaceBox last gave it: same object at `index`,
    // same shape and pose, the proxy untouched since and in the current stage.
    bool StillPlaced(const btRigidBody& body, int index) const;

    // No joints, and no body that may sleep: nothing for islands to decide.
    bool Islandless() const;

    // The last box PlaceBox gave each object, by its index in the world.
    struct Placed {
        const btCollisionObject* object = nullptr;
        const btCollisionShape* shape = nullptr;
        int revision = -1;
        btTransform pose = btTransform::getIdentity();
        btVector3 lo{0, 0, 0}, hi{0, 0, 0};
    };

    btDbvtBroadphase& tree_;
    // The world's rigid bodies in its object order, listed anew once objects came or went.
    btAlignedObjectArray<btRigidBody*> rigidBodies_;
    bool rigidListed_ = false;
    btAlignedObjectArray<Placed> placed_;
    btAlignedObjectArray<btCollisionObject*> solving_;
    btAlignedObjectArray<btPersistentManifold*> touching_;
    btAlignedObjectArray<char> touched_; // by world index: held by a manifold in touching_
    btAlignedObjectArray<btRigidBody*> gyroscopic_;
};

} // namespace engine
