/*
 * Decides what happens to each pair the broadphase reports. Pairs judged idle are dropped, a
 * static box trigger against a body of boxes gets a plain overlap test whose hits go to the
 * contact tracker, and the rest goes on to Bullet's near callback. There the box and mesh
 * algorithms registered by the constructor take the place of the configuration's own.
 */
#include "platform/physics/TriggerDispatcher.h"

#include <cmath>

#include "platform/physics/ContactResult.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/QuietPairs.h"

namespace engine {

// Separating axis test: two boxes are apart exactly when their projections are disjoint on one of
// 15 axes, namely the three face normals of each box and the nine cross products of their edges.
// The cheaper face axes come first, and the first gap found ends the test.
bool BoxesOverlap(const btTransform& a, const btVector3& halfA, const btTransform& b, const btVector3& halfB) {
    const btMatrix3x3& A = a.getBasis();
    const btMatrix3x3& B = b.getBasis();
    // The centres' offset in A's frame.
    const btVector3 d = b.getOrigin() - a.getOrigin();
    const btScalar t[3] = {d.dot(A.getColumn(0)), d.dot(A.getColumn(1)), d.dot(A.getColumn(2))};
    // B's centre well inside A: no axis can part them, and a car spends most of its time in a
    // zone it is passing through so. (A centre-wide margin dwarfs the rounding of the axes.)
    constexpr btScalar kInside = 0.01f;
    if (std::fabs(t[0]) < halfA[0] - kInside && std::fabs(t[1]) < halfA[1] - kInside &&
        std::fabs(t[2]) < halfA[2] - kInside)
        return true;
    // B's axes in A's frame.
    btScalar r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = A.getColumn(i).dot(B.getColumn(j));
            absR[i][j] = std::fabs(r[i][j]) + btScalar(1e-6); // parallel edges give no false axis
        }
    // A's face normals. For aligned boxes with half widths 1 and 1.5, centres 3 apart exceed 2.5
    // and are separate; at exactly 2.5 they count as touching.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(t[i]) > halfA[i] + halfB[0] * absR[i][0] + halfB[1] * absR[i][1] + halfB[2] * absR[i][2])
            return false;
    // B's face normals, with the offset projected onto each of them.
    for (int j = 0; j < 3; ++j) {
        const btScalar s = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(s) > halfB[j] + halfA[0] * absR[0][j] + halfA[1] * absR[1][j] + halfA[2] * absR[2][j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // Edge i of A crossed with edge j of B. A box has no extent along a cross product with
            // its own edge, so only its other two half extents count. The axis is not normalised,
            // which is harmless because both sides of the comparison scale alike.
            const btScalar ra = halfA[i1] * absR[i2][j] + halfA[i2] * absR[i1][j];
            const btScalar rb = halfB[j1] * absR[i][j2] + halfB[j2] * absR[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

namespace {

// Moving triggers are left to Bullet's path. The collider must be present because the near
// callback dereferences it when it reports a touch.
bool StaticBoxTrigger(const btCollisionObject* o) {
    const ObjectTag& t = TagOf(o);
    return t.trigger && !t.moving && t.collider && o->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
}

} // namespace

// The configuration's own create functions are handed to the replacements, which are then
// registered over them in this dispatcher. Bullet looks algorithms up by ordered pair of shape
// types, so the mixed pairs need an entry for each order, the flag marking the swapped one. Bullet
// keeps the registered pointers, hence the create functions are members.
TriggerDispatcher::TriggerDispatcher(btCollisionConfiguration* config, ContactTracker& contacts)
    : btCollisionDispatcher(config),
      boxBodies_(config->getCollisionAlgorithmCreateFunc(COMPOUND_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE)),
      boxTriangle_(config->getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE), false),
      triangleBox_(config->getCollisionAlgorithmCreateFunc(TRIANGLE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE), true),
      boxMesh_(config->getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE),
               config->getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE), false),
      meshBox_(config->getCollisionAlgorithmCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE),
               config->getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE), true),
      contacts_(contacts) {
    setNearCallback(&TriggerDispatcher::NearCallback);
    registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE, &boxBodies_);
    registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, &boxTriangle_);
    registerCollisionCreateFunc(TRIANGLE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &triangleBox_);
    registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE, &boxMesh_);
    registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &meshBox_);
}

void TriggerDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                     const btDispatcherInfo& info) {
    // The broadphase's leaves are fat: many of its pairs are far apart.
    if (FarPairIsIdle(pair)) return;
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const bool firstIsTrigger = StaticBoxTrigger(o0);
    // If neither object is such a trigger this falls to o1, and the test below then sends the pair
    // the ordinary way.
    const btCollisionObject* trigger = firstIsTrigger ? o0 : o1;
    const btCollisionObject* body = firstIsTrigger ? o1 : o0;
    auto& self = static_cast<TriggerDispatcher&>(dispatcher);
    // The short cut bypasses Bullet's near callback, so it has to ask needsCollision itself for
    // the filtering to hold.
    if (!(firstIsTrigger || StaticBoxTrigger(o1)) || !BoxBody(body) ||
        !dispatcher.needsCollision(o0, o1)) {
        // Either object may be the mesh, so both orders are tried.
        const bool idle = MeshPassIsIdle(pair, o0, o1, info.m_timeStep, self.manifolds_) ||
                          MeshPassIsIdle(pair, o1, o0, info.m_timeStep, self.manifolds_);
        if (!idle) NearPairCallback(pair, dispatcher, info);
        return;
    }
    // A pair that went through Bullet before (the body had another shape then) drops its
    // manifold, which would otherwise keep reporting its last points.
    if (pair.m_algorithm) {
        // The algorithm lives in memory owned by the dispatcher, so it is destroyed by hand before
        // that memory is returned. Clearing the pointer keeps the pair from using it again.
        pair.m_algorithm->~btCollisionAlgorithm();
        dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
        pair.m_algorithm = nullptr;
    }
    const auto* box = static_cast<const btBoxShape*>(trigger->getCollisionShape());
    const auto* compound = static_cast<const btCompoundShape*>(body->getCollisionShape());
    const ObjectTag& parts = TagOf(body);
    // Child shape i must belong to entry i of the body's children list, so the two have to be kept
    // in the same order. Each overlapping child is reported, so one body can touch a trigger
    // several times in one pass.
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        const auto* child = static_cast<const btBoxShape*>(compound->getChildShape(i));
        if (BoxesOverlap(trigger->getWorldTransform(), box->getHalfExtentsWithMargin(),
                         body->getWorldTransform() * compound->getChildTransform(i), child->getHalfExtentsWithMargin()))
            self.contacts_.TriggerTouch(*TagOf(trigger).collider, *parts.body->children[static_cast<std::size_t>(i)]);
    }
}

} // namespace engine
