#pragma once
// Bullet's refresh of a manifold's points at the start of a pair's pass: each point moves with
// its bodies' poses, and one that has come apart along the normal or slid away across it is
// dropped. Bullet's library works each point's transforms a lane at a time; here they are
// worked four lanes at once, each lane with Bullet's products and sums in its order, so that the
// points and the points kept are Bullet's to the bit.
#include <btBulletCollisionCommon.h>

namespace engine {

// btPersistentManifold::refreshContactPoints.
void RefreshContactPoints(btPersistentManifold& manifold, const btTransform& poseA, const btTransform& poseB);
// btManifoldResult::refreshContactPoints: the result's manifold, with the poses of its bodies.
void RefreshContactPoints(btManifoldResult& result);

} // namespace engine
