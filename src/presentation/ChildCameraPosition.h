#pragma once
// A camera mount on a car model (bonnet, bumper, driver's seat). The player camera cycles
// through the mounts of its car in hierarchy order.
#include "platform/core/Component.h"
#include "presentation/PlayerCamera.h"

namespace Tolvex {

class ChildCameraPosition : public engine::Component {
public:
    // FirstPerson gives the orbiting driver's view; any other mode a view fixed to the mount.
    PlayerCamera::CameraMode mode = PlayerCamera::CameraMode::Fixed;
};

} // namespace Tolvex
