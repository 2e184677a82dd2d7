#include "platform/physics/ContactSolver.h"

#include "platform/physics/BulletLanes.h"

namespace engine {

namespace {

using namespace bt;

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
inline void Apply(btSolverBody& s, Velocities v, __m128 normal, __m128 angular, __m128 impulse) {
    if (!s.m_originalBody) return;
    Add(s.*v.linear, _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(normal, Load(s.m_invMass)), impulse), Load(s.m_linearFactor)));
    Add(s.*v.angular, _mm_mul_ps(angular, _mm_mul_ps(impulse, Load(s.m_angularFactor))));
}
inline void Apply(btSolverBody& s, Velocities v, const btVector3& normal, const btVector3& angular, __m128 impulse) {
    Apply(s, v, Load(normal), Load(angular), impulse);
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

// Solver modes whose friction rows the plain set-up does not make: it makes one row per point,
// along the sliding velocity, anew at every step.
constexpr int kFrictionModes = SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING |
                               SOLVER_DISABLE_VELOCITY_DEPENDENT_FRICTION_DIRECTION;
constexpr int kOwnPointModes = BT_CONTACT_FLAG_HAS_CONTACT_CFM | BT_CONTACT_FLAG_HAS_CONTACT_ERP |
                               BT_CONTACT_FLAG_CONTACT_STIFFNESS_DAMPING | BT_CONTACT_FLAG_FRICTION_ANCHOR;

bool Plain(const btPersistentManifold& m) {
    for (const btCollisionObject* o : {m.getBody0(), m.getBody1()})
        if (o->hasAnisotropicFriction(btCollisionObject::CF_ANISOTROPIC_FRICTION | btCollisionObject::CF_ANISOTROPIC_ROLLING_FRICTION))
            return false;
    for (int j = 0; j < m.getNumContacts(); ++j) {
        const btManifoldPoint& cp = m.getContactPoint(j);
        if (cp.m_combinedRollingFriction > 0.f || (cp.m_contactPointFlags & kOwnPointModes)) return false;
    }
    return true;
}

// One side of a manifold's rows: its solver body, and what its rigid body (if any) lends them.
struct Side {
    explicit Side(btSolverBody& s) : solver(s), body(s.m_originalBody) {
        const __m128 zero = _mm_setzero_ps();
        // Bullet adds the external impulses only for a side with a rigid body.
        linear = _mm_add_ps(Load(s.m_linearVelocity), body ? Load(s.m_externalForceImpulse) : zero);
        angular = _mm_add_ps(Load(s.m_angularVelocity), body ? Load(s.m_externalTorqueImpulse) : zero);
        if (!body) return;
        // The inverse inertia by columns, for its product with a vector.
        const btMatrix3x3& m = body->getInvInertiaTensorWorld();
        __m128 r0 = Load(m[0]), r1 = Load(m[1]), r2 = Load(m[2]), r3 = zero;
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        c0 = r0;
        c1 = r1;
        c2 = r2;
        angularFactor = Load(body->getAngularFactor());
        bodyLinear = Load(body->getLinearVelocity());
        bodyAngular = Load(body->getAngularVelocity());
        invMass = body->getInvMass();
    }
    // A row's angular part: the inverse inertia times the torque axis, times the angular factor.
    __m128 Angular(__m128 torqueAxis) const { return Xyz(_mm_mul_ps(Combine(c0, c1, c2, torqueAxis), angularFactor)); }

    btSolverBody& solver;
    const btRigidBody* body;
    __m128 linear, angular; // the solver body's velocities with the external impulses
    __m128 c0{}, c1{}, c2{}, angularFactor{}, bodyLinear{}, bodyAngular{};
    btScalar invMass = 0;
};

// A row's directions on each side: its normal, the normal's lever arm and the turn it gives.
inline void StoreAxes(btSolverConstraint& row, __m128 n1, __m128 rc1, __m128 angA, __m128 n2, __m128 rc2, __m128 angB) {
    Store(row.m_contactNormal1, n1);
    Store(row.m_relpos1CrossNormal, rc1);
    Store(row.m_angularComponentA, angA);
    Store(row.m_contactNormal2, n2);
    Store(row.m_relpos2CrossNormal, rc2);
    Store(row.m_angularComponentB, angB);
}

// Bullet's setupFrictionConstraint for a row along `axis` from the point at r1, r2 of the
// sides, with no target motion, slip or anchor.
void SetUpFriction(btSolverConstraint& row, __m128 axis, const Side& a, const Side& b, int idA, int idB,
                   const btManifoldPoint& cp, __m128 r1, __m128 r2, btScalar relaxation) {
    const __m128 zero = _mm_setzero_ps();
    row.m_solverBodyIdA = idA;
    row.m_solverBodyIdB = idB;
    row.m_friction = cp.m_combinedFriction;
    row.m_originalContactPoint = nullptr;
    row.m_appliedPushImpulse = 0.f;
    __m128 n1 = zero, rc1 = zero, angA = zero, n2 = zero, rc2 = zero, angB = zero;
    btScalar denom0 = 0.f, denom1 = 0.f;
    if (a.body) {
        n1 = axis;
        rc1 = Cross(r1, n1);
        angA = a.Angular(rc1);
        denom0 = a.invMass + Dot(axis, Cross(angA, r1));
    }
    if (b.body) {
        n2 = Neg(axis);
        rc2 = Cross(r2, n2);
        angB = b.Angular(rc2);
        denom1 = b.invMass + Dot(axis, Cross(Neg(angB), r2));
    }
    StoreAxes(row, n1, rc1, angA, n2, rc2, angB);
    row.m_jacDiagABInv = relaxation / (denom0 + denom1);
    // Friction sees the solver bodies' external force impulses, but not their torque ones.
    const btScalar vel1Dotn = Dot(n1, a.body ? a.linear : zero) + Dot(rc1, a.body ? Load(a.solver.m_angularVelocity) : zero);
    const btScalar vel2Dotn = Dot(n2, b.body ? b.linear : zero) + Dot(rc2, b.body ? Load(b.solver.m_angularVelocity) : zero);
    const btScalar relVel = vel1Dotn + vel2Dotn;
    // Bullet's sums with their zeros (of the target motion and the anchor), which keep the
    // sign of a zero impulse as its rows have it.
    const btScalar velocityImpulse = (btScalar(0) - relVel) * row.m_jacDiagABInv;
    row.m_rhs = btScalar(0) + velocityImpulse;
    row.m_rhsPenetration = 0.f;
    row.m_cfm = 0;
    row.m_lowerLimit = -row.m_friction;
    row.m_upperLimit = row.m_friction;
    row.m_appliedImpulse = 0.f;
}

} // namespace

void ContactSolver::convertContacts(btPersistentManifold** manifolds, int numManifolds, const btContactSolverInfo& info) {
    const bool plainMode = !(info.m_solverMode & kFrictionModes);
    for (int i = 0; i < numManifolds; ++i) {
        if (plainMode && Plain(*manifolds[i])) ConvertPlain(*manifolds[i], info);
        else convertContact(manifolds[i], info);
    }
}

void ContactSolver::ConvertPlain(btPersistentManifold& manifold, const btContactSolverInfo& info) {
    btCollisionObject* colObj0 = const_cast<btCollisionObject*>(manifold.getBody0());
    btCollisionObject* colObj1 = const_cast<btCollisionObject*>(manifold.getBody1());
    const int idA = getOrInitSolverBody(*colObj0, info.m_timeStep);
    const int idB = getOrInitSolverBody(*colObj1, info.m_timeStep);
    btSolverBody& solverA = m_tmpSolverBodyPool[idA];
    btSolverBody& solverB = m_tmpSolverBodyPool[idB];
    // No response between two bodies that never move.
    if (solverA.m_invMass.fuzzyZero() && solverB.m_invMass.fuzzyZero()) return;
    const Side a(solverA), b(solverB);
    const __m128 zero = _mm_setzero_ps();
    const __m128 originA = Load(colObj0->getWorldTransform().getOrigin());
    const __m128 originB = Load(colObj1->getWorldTransform().getOrigin());
    const btScalar relaxation = info.m_sor;
    const btScalar invTimeStep = btScalar(1) / info.m_timeStep;
    const btScalar cfm = info.m_globalCfm * invTimeStep;
    const btScalar erp = info.m_erp2;
    const bool warm = info.m_solverMode & SOLVER_USE_WARMSTARTING;

    for (int j = 0; j < manifold.getNumContacts(); ++j) {
        btManifoldPoint& cp = manifold.getContactPoint(j);
        if (!(cp.getDistance() <= manifold.getContactProcessingThreshold())) continue;
        const int frictionIndex = m_tmpSolverContactConstraintPool.size();
        btSolverConstraint& c = m_tmpSolverContactConstraintPool.expandNonInitializing();
        c.m_solverBodyIdA = idA;
        c.m_solverBodyIdB = idB;
        c.m_originalContactPoint = &cp;
        const __m128 n = Load(cp.m_normalWorldOnB);
        const __m128 r1 = Xyz(_mm_sub_ps(Load(cp.getPositionWorldOnA()), originA));
        const __m128 r2 = Xyz(_mm_sub_ps(Load(cp.getPositionWorldOnB()), originB));
        // The point's relative velocity, with the external impulses, for its friction row.
        const __m128 vel1 = a.body ? Xyz(_mm_add_ps(a.linear, Cross(a.angular, r1))) : zero;
        const __m128 vel2 = b.body ? Xyz(_mm_add_ps(b.linear, Cross(b.angular, r2))) : zero;
        const __m128 vel = Xyz(_mm_sub_ps(vel1, vel2));
        const btScalar relVel = Dot(n, vel);

        // The contact row.
        const __m128 torqueAxis0 = Cross(r1, n);
        const __m128 torqueAxis1 = Cross(r2, n);
        const __m128 angA = a.body ? a.Angular(torqueAxis0) : zero;
        const __m128 angB = b.body ? b.Angular(Neg(torqueAxis1)) : zero;
        btScalar denom0 = 0.f, denom1 = 0.f;
        if (a.body) denom0 = a.invMass + Dot(n, Cross(angA, r1));
        if (b.body) denom1 = b.invMass + Dot(n, Cross(Neg(angB), r2));
        c.m_jacDiagABInv = relaxation / (denom0 + denom1 + cfm);
        // Bullet's copy of the normal keeps its fourth lane.
        const __m128 n1 = a.body ? n : zero, rc1 = a.body ? torqueAxis0 : zero;
        const __m128 n2 = b.body ? Neg(n) : zero, rc2 = b.body ? Neg(torqueAxis1) : zero;
        StoreAxes(c, n1, rc1, angA, n2, rc2, angB);
        const btScalar penetration = cp.getDistance() + info.m_linearSlop;
        // Bounce from the rigid bodies' own velocities, without the external impulses.
        const __m128 bodyVel1 = a.body ? Xyz(_mm_add_ps(a.bodyLinear, Cross(a.bodyAngular, r1))) : zero;
        const __m128 bodyVel2 = b.body ? Xyz(_mm_add_ps(b.bodyLinear, Cross(b.bodyAngular, r2))) : zero;
        const btScalar approach = Dot(n, Xyz(_mm_sub_ps(bodyVel1, bodyVel2)));
        c.m_friction = cp.m_combinedFriction;
        btScalar restitution = btFabs(approach) < info.m_restitutionVelocityThreshold
                                   ? btScalar(0.)
                                   : cp.m_combinedRestitution * -approach;
        if (restitution <= btScalar(0.)) restitution = 0.f;
        // The warm start: the point's last impulse, scaled down, applied at once.
        if (warm) {
            const btScalar applied = cp.m_appliedImpulse * info.m_warmstartingFactor;
            c.m_appliedImpulse = applied;
            if (a.body) Apply(solverA, kDelta, n1, angA, Splat(applied));
            if (b.body) Apply(solverB, kDelta, Neg(n2), Neg(angB), Splat(-applied));
        } else {
            c.m_appliedImpulse = 0.f;
        }
        c.m_appliedPushImpulse = 0.f;
        const btScalar vel1Dotn = Dot(n1, a.linear) + Dot(rc1, a.angular);
        const btScalar vel2Dotn = Dot(n2, b.linear) + Dot(rc2, b.angular);
        const btScalar rowVel = vel1Dotn + vel2Dotn;
        btScalar positionalError = 0.f;
        btScalar velocityError = restitution - rowVel;
        if (penetration > 0) velocityError -= penetration * invTimeStep;
        else positionalError = -penetration * erp * invTimeStep;
        const btScalar penetrationImpulse = positionalError * c.m_jacDiagABInv;
        const btScalar velocityImpulse = velocityError * c.m_jacDiagABInv;
        if (!info.m_splitImpulse || penetration > info.m_splitImpulsePenetrationThreshold) {
            c.m_rhs = penetrationImpulse + velocityImpulse;
            c.m_rhsPenetration = 0.f;
        } else {
            c.m_rhs = velocityImpulse;
            c.m_rhsPenetration = penetrationImpulse;
        }
        c.m_cfm = cfm * c.m_jacDiagABInv;
        c.m_lowerLimit = 0;
        c.m_upperLimit = 1e10f;

        // The friction row, along the sliding velocity, or any direction across the normal
        // when there is none.
        c.m_frictionIndex = m_tmpSolverContactFrictionConstraintPool.size();
        __m128 slideDir = Xyz(_mm_sub_ps(vel, _mm_mul_ps(n, Splat(relVel))));
        Store(cp.m_lateralFrictionDir1, slideDir);
        const btScalar slide = Dot(slideDir, slideDir);
        if (slide > SIMD_EPSILON) {
            slideDir = Xyz(_mm_mul_ps(slideDir, Splat(1.f / btSqrt(slide))));
            Store(cp.m_lateralFrictionDir1, slideDir);
        } else {
            // Bullet's choice sets the first three lanes only.
            btPlaneSpace1(cp.m_normalWorldOnB, cp.m_lateralFrictionDir1, cp.m_lateralFrictionDir2);
            slideDir = Load(cp.m_lateralFrictionDir1);
        }
        btSolverConstraint& f = m_tmpSolverContactFrictionConstraintPool.expandNonInitializing();
        f.m_frictionIndex = frictionIndex;
        SetUpFriction(f, slideDir, a, b, idA, idB, cp, r1, r2, relaxation);
    }
}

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
