#pragma once
// Bullet's sequential-impulse solver, with its passes over the contact and friction rows (and
// the split-impulse pass over the contacts) taken in one tight loop each. A crowd of cars asks
// for a thousand row updates a step, and Bullet's pass reaches each through two jumps and a
// call into its library, to work it lane by lane;
// here the update is inlined and works four lanes at once, with the very same products and
// sums in the same order, so that the results are Bullet's to the bit. Set-ups the loops do not
// cover (joints, rolling friction, shuffled or interleaved rows) are left to Bullet.
#include <btBulletDynamicsCommon.h>

namespace engine {

class ContactSolver final : public btSequentialImpulseConstraintSolver {
protected:
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                  btPersistentManifold** manifolds, int numManifolds, btTypedConstraint** constraints,
                                  int numConstraints, const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;
    void solveGroupCacheFriendlySplitImpulseIterations(btCollisionObject** bodies, int numBodies,
                                                       btPersistentManifold** manifolds, int numManifolds,
                                                       btTypedConstraint** constraints, int numConstraints,
                                                       const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;
};

} // namespace engine
