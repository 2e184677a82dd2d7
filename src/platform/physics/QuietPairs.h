#pragma once
// Pairs whose pass through Bullet's narrow phase would change nothing: no contact points now and
// none to come, no sub-algorithm made or freed. The dispatcher skips them, and Bullet's state,
// so the whole simulation, stays bit for bit what the pass would have left. Most pairs a race
// hands Bullet are such: a car's body rides above the road on its wheels, and cars close enough
// for their boxes in the broadphase to meet mostly do not touch.
#include <btBulletDynamicsCommon.h>

namespace engine {

// Two objects whose exact boxes are apart, with no sub-algorithm a pass would free.
bool FarPairIsIdle(const btBroadphasePair& pair);

// A body's compound whose parts are all boxes.
bool BoxBody(const btCollisionObject* o);

// A body's compound of convex parts against a static triangle mesh, in steps of `timeStep`.
bool MeshPassIsIdle(const btBroadphasePair& pair, const btCollisionObject* body, const btCollisionObject* mesh,
                    btScalar timeStep, btManifoldArray& scratch);

} // namespace engine
