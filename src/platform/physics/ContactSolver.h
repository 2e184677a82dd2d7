#pragma once
// Bullet's sequential-impulse solver, with its passes over the contact and friction rows (and
// the split-impulse pass over the contacts) taken in one tight loop each. A crowd of cars asks
// for a thousand row updates a step, and Bullet's pass reaches each through two jumps and a
// call into its library, to work it lane by lane;
// here the update is inlined and works four lanes at once, with the very same products and
// sums in the same order, so that the results are Bullet's to the bit. Set-ups the loops do not
// cover (joints, rolling friction, shuffled or interleaved rows) are left to Bullet.
// The rows of a manifold are set up here too, with Bullet's arithmetic in Bullet's order, but
// in one inlined pass per point, four lanes at a time, instead of Bullet's calls per row; a
// manifold with rolling or anisotropic friction, or with a point of its own stiffness or
// friction anchor, is left to Bullet.
#include <btBulletDynamicsCommon.h>

namespace engine {

class ContactSolver final : public btSequentialImpulseConstraintSolver {
protected:
    void convertContacts(btPersistentManifold** manifolds, int numManifolds, const btContactSolverInfo& info) override;
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                  btPersistentManifold** manifolds, int numManifolds, btTypedConstraint** constraints,
                                  int numConstraints, const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;
    void solveGroupCacheFriendlySplitImpulseIterations(btCollisionObject** bodies, int numBodies,
                                                       btPersistentManifold** manifolds, int numManifolds,
                                                       btTypedConstraint** constraints, int numConstraints,
                                                       const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;

private:
    // Bullet's convertContact for a manifold of plain points, to the same rows and bits.
    void ConvertPlain(btPersistentManifold& manifold, const btContactSolverInfo& info);
};

} // namespace engine
