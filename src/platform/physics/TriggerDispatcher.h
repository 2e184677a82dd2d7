#pragma once
// Bullet's dispatcher, with one short cut: a static box trigger and a body built of boxes are
// only tested for overlap. Bullet would compute their contact points and keep a manifold of
// them, though a trigger only ever asks whether the two touch, and a track's checkpoints,
// brake zones and respawn points are passed by every car all race long.
#include <btBulletDynamicsCommon.h>

#include "platform/physics/BoxBodiesAlgorithm.h"
#include "platform/physics/BoxMeshAlgorithm.h"
#include "platform/physics/BoxTriangleAlgorithm.h"

namespace engine {

class ContactTracker;

class TriggerDispatcher final : public btCollisionDispatcher {
public:
    TriggerDispatcher(btCollisionConfiguration* config, ContactTracker& contacts);

private:
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
    BoxBodiesAlgorithm::CreateFunc boxBodies_;
    BoxTriangleAlgorithm::CreateFunc boxTriangle_, triangleBox_;
    BoxMeshAlgorithm::CreateFunc boxMesh_, meshBox_;
    ContactTracker& contacts_;
    btManifoldArray manifolds_;
};

// Whether two boxes, by pose and half extents, overlap or touch (separating axes).
bool BoxesOverlap(const btTransform& a, const btVector3& halfA, const btTransform& b, const btVector3& halfB);

} // namespace engine
