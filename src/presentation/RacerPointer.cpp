#include "presentation/RacerPointer.h"

#include "platform/core/Transform.h"
#include "presentation/CameraTarget.h"

namespace Tolvex {

void RacerPointer::Start() {
    // Fixed once: the minimap reads best with markers at one height over hills and dips.
    wantedHeight = (target ? target->transform().position().y : transform().position().y) + height;
}

void RacerPointer::Update() {
    if (!target || RestIfUnseen(*this)) return;
    const engine::Transform& car = target->transform();
    const engine::Vector3 at = car.position();
    engine::Quaternion heading = car.rotation();
    heading.x = 0;
    heading.z = 0;
    transform().SetPositionAndRotation(engine::Vector3(at.x, wantedHeight, at.z), engine::Quat::Normalize(heading));
}

} // namespace Tolvex
