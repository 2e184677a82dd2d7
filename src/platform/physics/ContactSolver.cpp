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

const btVector3 kZero(0, 0, 0);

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
    btSolverBody& a = m_tmpSolverBodyPool[idA];
    btSolverBody& b = m_tmpSolverBodyPool[idB];
    // No response between two bodies that never move.
    if (a.m_invMass.fuzzyZero() && b.m_invMass.fuzzyZero()) return;
    const btRigidBody* rb0 = a.m_originalBody;
    const btRigidBody* rb1 = b.m_originalBody;
    const btScalar relaxation = info.m_sor;
    const btScalar invTimeStep = btScalar(1) / info.m_timeStep;
    const btScalar cfm = info.m_globalCfm * invTimeStep;
    const btScalar erp = info.m_erp2;
    const bool warm = info.m_solverMode & SOLVER_USE_WARMSTARTING;
    // A solver body without a rigid body moves with none of its velocities.
    const btVector3& forceA = rb0 ? a.m_externalForceImpulse : kZero;
    const btVector3& torqueA = rb0 ? a.m_externalTorqueImpulse : kZero;
    const btVector3& forceB = rb1 ? b.m_externalForceImpulse : kZero;
    const btVector3& torqueB = rb1 ? b.m_externalTorqueImpulse : kZero;

    for (int j = 0; j < manifold.getNumContacts(); ++j) {
        btManifoldPoint& cp = manifold.getContactPoint(j);
        if (!(cp.getDistance() <= manifold.getContactProcessingThreshold())) continue;
        const int frictionIndex = m_tmpSolverContactConstraintPool.size();
        btSolverConstraint& c = m_tmpSolverContactConstraintPool.expandNonInitializing();
        c.m_solverBodyIdA = idA;
        c.m_solverBodyIdB = idB;
        c.m_originalContactPoint = &cp;
        const btVector3& n = cp.m_normalWorldOnB;
        const btVector3 relPos1 = cp.getPositionWorldOnA() - colObj0->getWorldTransform().getOrigin();
        const btVector3 relPos2 = cp.getPositionWorldOnB() - colObj1->getWorldTransform().getOrigin();
        btVector3 vel1, vel2;
        a.getVelocityInLocalPointNoDelta(relPos1, vel1);
        b.getVelocityInLocalPointNoDelta(relPos2, vel2);
        const btVector3 vel = vel1 - vel2;
        const btScalar relVel = n.dot(vel);

        // The contact row.
        const btVector3 torqueAxis0 = relPos1.cross(n);
        c.m_angularComponentA = rb0 ? rb0->getInvInertiaTensorWorld() * torqueAxis0 * rb0->getAngularFactor() : kZero;
        const btVector3 torqueAxis1 = relPos2.cross(n);
        c.m_angularComponentB = rb1 ? rb1->getInvInertiaTensorWorld() * -torqueAxis1 * rb1->getAngularFactor() : kZero;
        btScalar denom0 = 0.f, denom1 = 0.f;
        if (rb0) denom0 = rb0->getInvMass() + n.dot(c.m_angularComponentA.cross(relPos1));
        if (rb1) denom1 = rb1->getInvMass() + n.dot((-c.m_angularComponentB).cross(relPos2));
        c.m_jacDiagABInv = relaxation / (denom0 + denom1 + cfm);
        if (rb0) {
            c.m_contactNormal1 = n;
            c.m_relpos1CrossNormal = torqueAxis0;
        } else {
            c.m_contactNormal1.setZero();
            c.m_relpos1CrossNormal.setZero();
        }
        if (rb1) {
            c.m_contactNormal2 = -n;
            c.m_relpos2CrossNormal = -torqueAxis1;
        } else {
            c.m_contactNormal2.setZero();
            c.m_relpos2CrossNormal.setZero();
        }
        const btScalar penetration = cp.getDistance() + info.m_linearSlop;
        {
            const btVector3 bodyVel1 = rb0 ? rb0->getVelocityInLocalPoint(relPos1) : kZero;
            const btVector3 bodyVel2 = rb1 ? rb1->getVelocityInLocalPoint(relPos2) : kZero;
            c.m_friction = cp.m_combinedFriction;
            btScalar restitution = restitutionCurve(n.dot(bodyVel1 - bodyVel2), cp.m_combinedRestitution,
                                                    info.m_restitutionVelocityThreshold);
            if (restitution <= btScalar(0.)) restitution = 0.f;
            // The warm start: the point's last impulse, scaled down, applied at once.
            if (warm) {
                c.m_appliedImpulse = cp.m_appliedImpulse * info.m_warmstartingFactor;
                if (rb0) a.internalApplyImpulse(c.m_contactNormal1 * a.internalGetInvMass(), c.m_angularComponentA, c.m_appliedImpulse);
                if (rb1)
                    b.internalApplyImpulse(-c.m_contactNormal2 * b.internalGetInvMass(), -c.m_angularComponentB,
                                           -(btScalar)c.m_appliedImpulse);
            } else {
                c.m_appliedImpulse = 0.f;
            }
            c.m_appliedPushImpulse = 0.f;
            const btScalar vel1Dotn = c.m_contactNormal1.dot(a.m_linearVelocity + forceA) +
                                      c.m_relpos1CrossNormal.dot(a.m_angularVelocity + torqueA);
            const btScalar vel2Dotn = c.m_contactNormal2.dot(b.m_linearVelocity + forceB) +
                                      c.m_relpos2CrossNormal.dot(b.m_angularVelocity + torqueB);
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
        }

        // The friction row, along the sliding velocity, or any direction across the normal
        // when there is none.
        c.m_frictionIndex = m_tmpSolverContactFrictionConstraintPool.size();
        cp.m_lateralFrictionDir1 = vel - n * relVel;
        const btScalar slide = cp.m_lateralFrictionDir1.length2();
        if (slide > SIMD_EPSILON) cp.m_lateralFrictionDir1 *= 1.f / btSqrt(slide);
        else btPlaneSpace1(n, cp.m_lateralFrictionDir1, cp.m_lateralFrictionDir2);
        btSolverConstraint& f = m_tmpSolverContactFrictionConstraintPool.expandNonInitializing();
        f.m_frictionIndex = frictionIndex;
        SetUpFriction(f, cp.m_lateralFrictionDir1, idA, idB, cp, relPos1, relPos2, relaxation);
    }
}

void ContactSolver::SetUpFriction(btSolverConstraint& row, const btVector3& axis, int idA, int idB,
                                  const btManifoldPoint& cp, const btVector3& relPos1, const btVector3& relPos2,
                                  btScalar relaxation) {
    const btSolverBody& a = m_tmpSolverBodyPool[idA];
    const btSolverBody& b = m_tmpSolverBodyPool[idB];
    const btRigidBody* body0 = a.m_originalBody;
    const btRigidBody* body1 = b.m_originalBody;
    row.m_solverBodyIdA = idA;
    row.m_solverBodyIdB = idB;
    row.m_friction = cp.m_combinedFriction;
    row.m_originalContactPoint = nullptr;
    row.m_appliedImpulse = 0.f;
    row.m_appliedPushImpulse = 0.f;
    if (body0) {
        row.m_contactNormal1 = axis;
        const btVector3 torqueAxis = relPos1.cross(row.m_contactNormal1);
        row.m_relpos1CrossNormal = torqueAxis;
        row.m_angularComponentA = body0->getInvInertiaTensorWorld() * torqueAxis * body0->getAngularFactor();
    } else {
        row.m_contactNormal1.setZero();
        row.m_relpos1CrossNormal.setZero();
        row.m_angularComponentA.setZero();
    }
    if (body1) {
        row.m_contactNormal2 = -axis;
        const btVector3 torqueAxis = relPos2.cross(row.m_contactNormal2);
        row.m_relpos2CrossNormal = torqueAxis;
        row.m_angularComponentB = body1->getInvInertiaTensorWorld() * torqueAxis * body1->getAngularFactor();
    } else {
        row.m_contactNormal2.setZero();
        row.m_relpos2CrossNormal.setZero();
        row.m_angularComponentB.setZero();
    }
    btScalar denom0 = 0.f, denom1 = 0.f;
    if (body0) denom0 = body0->getInvMass() + axis.dot(row.m_angularComponentA.cross(relPos1));
    if (body1) denom1 = body1->getInvMass() + axis.dot((-row.m_angularComponentB).cross(relPos2));
    row.m_jacDiagABInv = relaxation / (denom0 + denom1);
    const btScalar vel1Dotn = row.m_contactNormal1.dot(body0 ? a.m_linearVelocity + a.m_externalForceImpulse : kZero) +
                              row.m_relpos1CrossNormal.dot(body0 ? a.m_angularVelocity : kZero);
    const btScalar vel2Dotn = row.m_contactNormal2.dot(body1 ? b.m_linearVelocity + b.m_externalForceImpulse : kZero) +
                              row.m_relpos2CrossNormal.dot(body1 ? b.m_angularVelocity : kZero);
    const btScalar relVel = vel1Dotn + vel2Dotn;
    // No target motion, no anchor: Bullet's sums with their zeros, which keep the sign of a
    // zero impulse as its rows have it.
    const btScalar velocityImpulse = (btScalar(0) - relVel) * row.m_jacDiagABInv;
    row.m_rhs = btScalar(0) + velocityImpulse;
    row.m_rhsPenetration = 0.f;
    row.m_cfm = 0;
    row.m_lowerLimit = -row.m_friction;
    row.m_upperLimit = row.m_friction;
    // Bullet's setFrictionConstraintImpulse, for the one row: it starts from nought.
    row.m_appliedImpulse = 0.f;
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
