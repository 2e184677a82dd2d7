/*
 * Runs Bullet's narrow phase for a pair and files the contact points it yields. NearPairCallback
 * builds a ContactResult on the stack and hands it to the pair's collision algorithm, which calls
 * back into addContactPoint for each point found. That method stores the point in the manifold's
 * body order, whichever order the algorithm used, and either refreshes a nearby old point or adds
 * a new one.
 */
#include "platform/physics/ContactResult.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include "platform/physics/BulletLanes.h"

namespace engine {

namespace {

using namespace bt;

// btTransform::invXform: lane i of the transposed basis times v sums column i's products x, y,
// z in Bullet's order, that is row 0's, 1's and 2's lane i.
inline __m128 IntoFrame(const btTransform& t, __m128 v) {
    const __m128 d = Xyz(_mm_sub_ps(v, Load(t.getOrigin())));
    const btMatrix3x3& m = t.getBasis();
    return Combine(Load(m[0]), Load(m[1]), Load(m[2]), d);
}

// btPersistentManifold::getCacheEntry: the old point nearest the new one in A's frame, closer
// than the breaking threshold, or -1.
int CacheEntry(const btPersistentManifold& m, __m128 localA) {
    const btScalar threshold = m.getContactBreakingThreshold();
    // Squares are compared, which spares a root: a threshold of 0.02 gives 0.0004, so an old point
    // 0.03 away (0.0009) does not match.
    btScalar shortest = threshold * threshold;
    int nearest = -1;
    for (int i = 0; i < m.getNumContacts(); ++i) {
        const __m128 d = Xyz(_mm_sub_ps(Load(m.getContactPoint(i).m_localPointA), localA));
        const btScalar distance = Dot(d, d);
        if (distance < shortest) {
            shortest = distance;
            nearest = i;
        }
    }
    return nearest;
}

} // namespace

void ContactResult::addContactPoint(const btVector3& normalOnBInWorld, const btVector3& pointInWorld, btScalar depth) {
    // The algorithm must have set its manifold on this result before it adds points.
    btPersistentManifold& manifold = *m_manifoldPtr;
    // Depth is a signed distance, negative when the shapes overlap, so this drops only points too
    // far apart.
    if (depth > manifold.getContactBreakingThreshold()) return;
    const btCollisionObject* object0 = m_body0Wrap->getCollisionObject();
    const btCollisionObject* object1 = m_body1Wrap->getCollisionObject();
    // An algorithm may take the two bodies in the opposite order to the manifold; frames, parts
    // and indices below are then exchanged.
    const bool swapped = manifold.getBody0() != object0;
    // Read before the point goes in, since afterwards the count is no longer zero.
    const bool first = manifold.getNumContacts() == 0;
    const __m128 onB = Load(pointInWorld);
    // With the normal (0, 1, 0), depth -0.1 and B's point at y = 1, A's point lies at y = 0.9.
    const __m128 onA = Xyz(_mm_add_ps(onB, Xyz(_mm_mul_ps(Load(normalOnBInWorld), Splat(depth)))));
    const btTransform& frameA = (swapped ? object1 : object0)->getWorldTransform();
    const btTransform& frameB = (swapped ? object0 : object1)->getWorldTransform();
    btVector3 localA, localB;
    Store(localA, IntoFrame(frameA, onA));
    Store(localB, IntoFrame(frameB, onB));
    btManifoldPoint point(localA, localB, normalOnBInWorld, depth);
    Store(point.m_positionWorldOnA, onA);
    point.m_positionWorldOnB = pointInWorld;
    int index = CacheEntry(manifold, Load(localA));
    point.m_combinedFriction = gCalculateCombinedFrictionCallback(object0, object1);
    point.m_combinedRestitution = gCalculateCombinedRestitutionCallback(object0, object1);
    point.m_combinedRollingFriction = gCalculateCombinedRollingFrictionCallback(object0, object1);
    point.m_combinedSpinningFriction = gCalculateCombinedSpinningFrictionCallback(object0, object1);
    // One body with the flag is enough.
    const int flags = object0->getCollisionFlags() | object1->getCollisionFlags();
    if (flags & btCollisionObject::CF_HAS_CONTACT_STIFFNESS_DAMPING) {
        point.m_combinedContactDamping1 = gCalculateCombinedContactDampingCallback(object0, object1);
        point.m_combinedContactStiffness1 = gCalculateCombinedContactStiffnessCallback(object0, object1);
        point.m_contactPointFlags |= BT_CONTACT_FLAG_CONTACT_STIFFNESS_DAMPING;
    }
    if (flags & btCollisionObject::CF_HAS_FRICTION_ANCHOR) point.m_contactPointFlags |= BT_CONTACT_FLAG_FRICTION_ANCHOR;
    btPlaneSpace1(point.m_normalWorldOnB, point.m_lateralFrictionDir1, point.m_lateralFrictionDir2);
    // ContactTracker picks a compound's child by these indices, so they must follow the manifold's
    // bodies.
    point.m_partId0 = swapped ? m_partId1 : m_partId0;
    point.m_partId1 = swapped ? m_partId0 : m_partId1;
    point.m_index0 = swapped ? m_index1 : m_index0;
    point.m_index1 = swapped ? m_index0 : m_index1;
    // Replacing keeps the old point's applied impulse, which ContactSolver's warm start reads; a
    // full manifold gives up one of its points for an added one.
    if (index >= 0) manifold.replaceContactPoint(point, index);
    else index = manifold.addManifoldPoint(point);
    if (gContactAddedCallback && (flags & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK)) {
        // The wrappers change places too, to match the part and index already exchanged in the
        // point.
        const btCollisionObjectWrapper* wrap0 = swapped ? m_body1Wrap : m_body0Wrap;
        const btCollisionObjectWrapper* wrap1 = swapped ? m_body0Wrap : m_body1Wrap;
        (*gContactAddedCallback)(manifold.getContactPoint(index), wrap0, point.m_partId0, point.m_index0, wrap1,
                                 point.m_partId1, point.m_index1);
    }
    if (gContactStartedCallback && first) gContactStartedCallback(m_manifoldPtr);
}

void NearPairCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* object0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* object1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!dispatcher.needsCollision(object0, object1)) return;
    btCollisionObjectWrapper wrap0(nullptr, object0->getCollisionShape(), object0, object0->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper wrap1(nullptr, object1->getCollisionShape(), object1, object1->getWorldTransform(), -1, -1);
    // The algorithm stays with the pair, so later steps reuse it along with its manifold.
    if (!pair.m_algorithm) pair.m_algorithm = dispatcher.findAlgorithm(&wrap0, &wrap1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    if (!pair.m_algorithm) return;
    ContactResult result(&wrap0, &wrap1);
    if (info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE) {
        pair.m_algorithm->processCollision(&wrap0, &wrap1, info, &result);
        return;
    }
    const btScalar toi = pair.m_algorithm->calculateTimeOfImpact(object0, object1, info, &result);
    // The info is shared by the pairs, so it keeps the earliest impact: after 0.4, a pair at 0.7
    // changes nothing.
    if (info.m_timeOfImpact > toi) info.m_timeOfImpact = toi;
}

} // namespace engine
