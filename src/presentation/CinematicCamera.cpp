/*
 * Collects the trackside spots once at the start, then each frame moves the camera to the spot
 * nearest the target, turns it to the target and eases the zoom. Update finds the target and
 * LateUpdate uses it, so nothing moves until there is one.
 */
#include "presentation/CinematicCamera.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "presentation/CameraTarget.h"

namespace Tolvex {

void CinematicCamera::Start() {
    if (!CameraPositionsParent) return;
    const engine::GameObject* parent = CameraPositionsParent.get();
    parent->VisitHierarchy([&](const engine::GameObject& o) {
        // Spots inactive at this moment are left out for good, as the list is not built again.
        if (&o != parent && o.activeInHierarchy()) cameraPositions.emplace_back(const_cast<engine::GameObject*>(&o));
        return true;
    });
}

void CinematicCamera::Update() { FindPlayerTarget(target); }

float CinematicCamera::TargetFieldOfView(float distanceToTarget) {
    // At the car itself the ratio is infinite and the lerp clamps it to the narrow end.
    return engine::Mathf::Lerp(60, 30, distanceToTarget > 0 ? 30 / distanceToTarget : 1);
}

void CinematicCamera::LateUpdate() {
    if (!target || RestIfUnseen(*this)) return;
    const engine::Vector3 car = target->transform().position();
    engine::GameObject* nearest = nullptr;
    float best = 0;
    for (const auto& spot : cameraPositions) {
        if (!spot) continue;
        // Squared distances sort the same as real ones and need no square root.
        const float d = engine::Vec::SqrMagnitude(spot->transform().position() - car);
        if (!nearest || d < best) {
            nearest = spot.get();
            best = d;
        }
    }
    if (!nearest) return;
    closestPosition = nearest;
    engine::Transform& self = transform();
    self.SetPosition(nearest->transform().position());
    self.LookAt(car);
    if (auto* camera = GetComponent<engine::Camera>()) {
        const float wanted = TargetFieldOfView(engine::Vec::Distance(self.position(), car));
        // Unscaled: the zoom keeps going while a replay is paused.
        camera->fieldOfView = engine::Mathf::Lerp(camera->fieldOfView, wanted, engine::Time::unscaledDeltaTime());
    }
}

} // namespace Tolvex
