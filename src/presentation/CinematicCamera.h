#pragma once
// The replay's trackside view: the camera stands at whichever spot beside the track is nearest
// the car, turns to follow it and zooms in as it comes close.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace Tolvex {

class CinematicCamera : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::GameObject> CameraPositionsParent;
    std::vector<engine::Ref<engine::GameObject>> cameraPositions;
    engine::Ref<engine::GameObject> closestPosition;

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // 30 degrees within 30 units of the car, widening towards 60 with distance.
    static float TargetFieldOfView(float distanceToTarget);
};

} // namespace Tolvex
