/*
 * Adds to an angle each frame and places the camera on a circle around the target, facing it.
 */
#include "presentation/OrbitAroundCamera.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "presentation/CameraTarget.h"

namespace Tolvex {

void OrbitAroundCamera::Update() { FindPlayerTarget(target); }

void OrbitAroundCamera::LateUpdate() {
    if (!target || RestIfUnseen(*this)) return;
    x += engine::Time::unscaledDeltaTime() * rotateSpeed;
    const engine::Vector3 at = target->transform().position();
    // The angle is a world yaw, so a turning car does not swing the camera.
    transform().SetPosition(at + engine::Quat::Euler(0, x, 0) * engine::Vector3(0, height, -distance));
    transform().LookAt(at);
}

} // namespace Tolvex
