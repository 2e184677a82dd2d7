#pragma once
// Bullet's manifold result, taking a pair's new contact points into its manifold as Bullet's
// does, to the same points and bits: each point's frames are worked four lanes at a time, each
// lane with Bullet's products and sums in its order, and the nearest old point is looked for
// inline instead of through calls into Bullet's library.
#include <btBulletCollisionCommon.h>

namespace engine {

class ContactResult final : public btManifoldResult {
public:
    ContactResult(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1)
        : btManifoldResult(body0, body1) {}

    void addContactPoint(const btVector3& normalOnBInWorld, const btVector3& pointInWorld, btScalar depth) override;
};

// Bullet's near callback for a pair, with a ContactResult for its points.
void NearPairCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

} // namespace engine
