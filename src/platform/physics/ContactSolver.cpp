#include "platform/physics/ContactSolver.h"

#include <emmintrin.h>

namespace engine {

namespace {

// Bullet's vectors here are plain floats, worked lane by lane: the same products and sums in
// the same order, four lanes at a time, give the same bits.
inline __m128 Load(const btVector3& v) { return _mm_loadu_ps(v.m_floats); }

// Adds `step` to the vector's three lanes; Bullet's own sums leave the fourth (zero) alone.
inline void Add(btVector3& v, __m128 step) {
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    _mm_storeu_ps(v.m_floats, _mm_add_ps(Load(v), _mm_and_ps(step, xyz)));
}

// Which of a solver body's velocities a row works on: the velocity change of the iterations,
// or the push of the split-impulse pass that takes bodies out of each other.
struct Velocities {
    btVector3 btSolverBody::*linear;
    btVector3 btSolverBody::*angular;
};
constexpr Velocities kDelta{&btSolverBody::m_deltaLinearVelocity, &btSolverBody::m_deltaAngularVelocity};
constexpr Velocities kPush{&btSolverBody::m_pushVelocity, &btSolverBody::m_turnVelocity};

// A solver body's response to an impulse along a row, as btSolverBody::internalApplyImpulse
// and internalApplyPushImpulse work it out.
inline void Apply(btSolverBody& s, Velocities v, const btVector3& normal, const btVector3& angular, __m128 impulse) {
    if (!s.m_originalBody) return;
    Add(s.*v.linear, _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(Load(normal), Load(s.m_invMass)), impulse), Load(s.m_linearFactor)));
    Add(s.*v.angular, _mm_mul_ps(Load(angular), _mm_mul_ps(impulse, Load(s.m_angularFactor))));
}

// One projected Gauss-Seidel update of a row from `rhs` on the impulse `applied`, kept from
// the lower limit up (and no further than the upper one when `bounded`), as Bullet's scalar
// row solvers take it; returns the row's residual as they do.
template <bool bounded>
inline btScalar SolveRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c, Velocities v, btScalar rhs,
                         btScalar& applied) {
    // The row's four dot products, each summed x + y, then + z, side by side.
    const __m128 p1 = _mm_mul_ps(Load(c.m_contactNormal1), Load(a.*v.linear));
    const __m128 p2 = _mm_mul_ps(Load(c.m_relpos1CrossNormal), Load(a.*v.angular));
    const __m128 p3 = _mm_mul_ps(Load(c.m_contactNormal2), Load(b.*v.linear));
    const __m128 p4 = _mm_mul_ps(Load(c.m_relpos2CrossNormal), Load(b.*v.angular));
    const __m128 lo = _mm_unpacklo_ps(p1, p2), lo2 = _mm_unpacklo_ps(p3, p4);
    const __m128 hi = _mm_unpackhi_ps(p1, p2), hi2 = _mm_unpackhi_ps(p3, p4);
    const __m128 dots = _mm_add_ps(_mm_add_ps(_mm_movelh_ps(lo, lo2), _mm_movehl_ps(lo2, lo)), _mm_movelh_ps(hi, hi2));
    // Lane 0: body A's linear plus angular part; lane 2: body B's.
    const __m128 sides = _mm_add_ps(dots, _mm_shuffle_ps(dots, dots, _MM_SHUFFLE(2, 3, 0, 1)));
    const btScalar va = _mm_cvtss_f32(sides), vb = _mm_cvtss_f32(_mm_movehl_ps(sides, sides));

    btScalar delta = rhs - applied * c.m_cfm;
    delta -= va * c.m_jacDiagABInv;
    delta -= vb * c.m_jacDiagABInv;
    const btScalar sum = applied + delta;
    if (sum < c.m_lowerLimit) {
        delta = c.m_lowerLimit - applied;
        applied = c.m_lowerLimit;
    } else if (bounded && sum > c.m_upperLimit) {
        delta = c.m_upperLimit - applied;
        applied = c.m_upperLimit;
    } else {
        applied = sum;
    }
    const __m128 impulse = _mm_set1_ps(delta);
    Apply(a, v, c.m_contactNormal1, c.m_angularComponentA, impulse);
    Apply(b, v, c.m_contactNormal2, c.m_angularComponentB, impulse);
    // In double, as Bullet's row solvers work it out: the residual decides when they stop.
    return btScalar(delta * (1. / c.m_jacDiagABInv));
}

} // namespace

btScalar ContactSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                             btPersistentManifold** manifolds, int numManifolds,
                                             btTypedConstraint** constraints, int numConstraints,
                                             const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
    const bool plain = !(info.m_solverMode & (SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS)) &&
                       numConstraints == 0 && m_tmpSolverNonContactConstraintPool.size() == 0 &&
                       m_tmpSolverContactRollingFrictionConstraintPool.size() == 0;
    if (!plain)
        return btSequentialImpulseConstraintSolver::solveSingleIteration(iteration, bodies, numBodies, manifolds,
                                                                         numManifolds, constraints, numConstraints,
                                                                         info, debugDrawer);
    btScalar residual = 0;
    if (iteration >= info.m_numIterations) return residual;
    btSolverBody* pool = m_tmpSolverBodyPool.size() ? &m_tmpSolverBodyPool[0] : nullptr;
    // All contacts first, then the friction rows, bounded by their contact's impulse.
    for (int j = 0; j < m_tmpSolverContactConstraintPool.size(); ++j) {
        btSolverConstraint& c = m_tmpSolverContactConstraintPool[m_orderTmpConstraintPool[j]];
        const btScalar r =
            SolveRow<false>(pool[c.m_solverBodyIdA], pool[c.m_solverBodyIdB], c, kDelta, c.m_rhs, c.m_appliedImpulse);
        residual = btMax(residual, r * r);
    }
    for (int j = 0; j < m_tmpSolverContactFrictionConstraintPool.size(); ++j) {
        btSolverConstraint& c = m_tmpSolverContactFrictionConstraintPool[m_orderFrictionConstraintPool[j]];
        const btScalar total = m_tmpSolverContactConstraintPool[c.m_frictionIndex].m_appliedImpulse;
        if (!(total > btScalar(0))) continue;
        c.m_lowerLimit = -(c.m_friction * total);
        c.m_upperLimit = c.m_friction * total;
        const btScalar r =
            SolveRow<true>(pool[c.m_solverBodyIdA], pool[c.m_solverBodyIdB], c, kDelta, c.m_rhs, c.m_appliedImpulse);
        residual = btMax(residual, r * r);
    }
    return residual;
}

void ContactSolver::solveGroupCacheFriendlySplitImpulseIterations(btCollisionObject**, int, btPersistentManifold**, int,
                                                                  btTypedConstraint**, int,
                                                                  const btContactSolverInfo& info, btIDebugDraw*) {
    if (!info.m_splitImpulse) return;
    btSolverBody* pool = m_tmpSolverBodyPool.size() ? &m_tmpSolverBodyPool[0] : nullptr;
    for (int iteration = 0; iteration < info.m_numIterations; ++iteration) {
        btScalar residual = 0;
        for (int j = 0; j < m_tmpSolverContactConstraintPool.size(); ++j) {
            btSolverConstraint& c = m_tmpSolverContactConstraintPool[m_orderTmpConstraintPool[j]];
            // A row without penetration to undo pushes nothing; its residual is still worked out
            // as Bullet does (nought, but for a row without a finite response).
            const btScalar r = c.m_rhsPenetration != 0
                                   ? SolveRow<false>(pool[c.m_solverBodyIdA], pool[c.m_solverBodyIdB], c, kPush,
                                                     c.m_rhsPenetration, c.m_appliedPushImpulse)
                                   : btScalar(0. * (1. / c.m_jacDiagABInv));
            residual = btMax(residual, r * r);
        }
        if (residual <= info.m_leastSquaresResidualThreshold || iteration >= info.m_numIterations - 1) break;
    }
}

} // namespace engine
