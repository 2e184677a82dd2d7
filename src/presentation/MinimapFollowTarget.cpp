/*
 * Looks for the player in Update, then in LateUpdate copies the car's heading and ground position
 * to the camera, each behind its own switch.
 */
#include "presentation/MinimapFollowTarget.h"

#include "platform/core/Transform.h"
#include "presentation/CameraTarget.h"

namespace Tolvex {

void MinimapFollowTarget::Update() { FindPlayerTarget(target); }

void MinimapFollowTarget::LateUpdate() {
    if (!target || RestIfUnseen(*this)) return;
    const engine::Transform& car = target->transform();
    engine::Transform& self = transform();
    if (followRotation) {
        engine::Vector3 euler = self.eulerAngles();
        euler.y = engine::Quat::Yaw(car.rotation());
        // Only the yaw is replaced, so the camera keeps its downward tilt.
        self.SetEulerAngles(euler);
    }
    if (followPosition) {
        const engine::Vector3 at = car.position();
        self.SetPosition(engine::Vector3(at.x, height, at.z));
    }
}

} // namespace Tolvex
