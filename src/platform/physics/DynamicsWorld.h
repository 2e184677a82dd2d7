#pragma once
// Bullet's dynamics world, spared the per-step work our bodies never need: Bullet asks every
// body, at every step, for its damping and whether it moves fast enough for swept contacts,
// though ours have neither (drag is applied before the step, fast bodies are swept by
// SweepFastBody).
#include <btBulletDynamicsCommon.h>

namespace engine {

class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
    void createPredictiveContacts(btScalar timeStep) override;
};

} // namespace engine
