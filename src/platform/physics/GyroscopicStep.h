#pragma once
// Bullet's implicit gyroscopic step in the body's frame (computeGyroscopicImpulseImplicit_Body),
// taken by the world for its bodies before the solver runs.
#include <btBulletDynamicsCommon.h>

namespace engine {

// One Newton step on I w' = I w - h w' x I w' in the body's frame, as the change of the world
// angular velocity. The frame is taken through the pose's rotation matrix, not through a
// quaternion made from it.
btVector3 GyroscopicImpulse(const btRigidBody& body, btScalar h);

// Adds each body's GyroscopicImpulse to its angular velocity, to the same bits, four bodies at
// a time: a crowd has a hundred of them at every step.
void AddGyroscopicImpulses(btRigidBody* const* bodies, int count, btScalar h);

} // namespace engine
