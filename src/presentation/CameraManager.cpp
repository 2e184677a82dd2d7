/*
 * Switches the race scene between its cameras and keeps a single audio listener attached to the
 * active one. Awake creates that listener and completes the camera list, which has to happen
 * before any of the Activate calls, since ActivateCamera only touches cameras in the list. The
 * minimap camera stays outside this choice and follows the race state every frame.
 */
#include "presentation/CameraManager.h"

#include <algorithm>

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "presentation/PlayerCamera.h"
#include "race/RaceManager.h"

namespace Tolvex {

void CameraManager::Awake() {
    instance = this;
    CreateAudioListener();
    // Cameras already listed by the scene are not added twice, and unset ones are skipped.
    for (engine::Camera* camera : {startingGridCamera.get(), playerCamera.get(), cinematicCamera.get()})
        if (camera && std::none_of(cameraList.begin(), cameraList.end(), [camera](const auto& c) { return c.get() == camera; }))
            cameraList.emplace_back(camera);
}

void CameraManager::CreateAudioListener() {
    engine::World& world = *gameObject().world();
    engine::GameObject& holder = world.CreateGameObject("AudioListener");
    audioListener = &holder.AddComponent<engine::AudioListener>();
    // Sounds are heard from one place only: whichever camera is active.
    for (engine::AudioListener* other : world.FindObjectsOfType<engine::AudioListener>(true))
        if (other != audioListener.get()) world.Destroy(other);
}

void CameraManager::Update() {
    RaceManager* race = RaceManager::instance.get();
    if (minimapCamera && race) minimapCamera->SetEnabled(race->_raceState == RaceState::Racing);
}

void CameraManager::ActivateStartingGridCamera() { ActivateCamera(startingGridCamera.get()); }
void CameraManager::ActivatePlayerCamera() { ActivateCamera(playerCamera.get()); }
void CameraManager::ActivateCinematicCamera() { ActivateCamera(cinematicCamera.get()); }

void CameraManager::ActivateCamera(engine::Camera* chosen) {
    // An unassigned camera leaves the current view on; going through the loop with null would
    // switch every camera off.
    if (!chosen) return;
    for (const auto& camera : cameraList) {
        if (!camera) continue;
        const bool on = camera.get() == chosen;
        camera->SetEnabled(on);
        if (on) SetAudioListerParent(&camera->transform());
    }
}

// Leaves the cinematic view for the player camera first; once there, each further call is passed
// to PlayerCamera.
void CameraManager::SwicthBetweenReplayCameras() {
    if (cinematicCamera && cinematicCamera->enabled()) {
        ActivatePlayerCamera();
        return;
    }
    if (playerCamera && playerCamera->enabled())
        if (auto* view = playerCamera->GetComponent<PlayerCamera>()) view->SwitchCameras();
}

void CameraManager::SetAudioListerParent(engine::Transform* t) {
    if (!audioListener || !t) return;
    engine::Transform& ears = audioListener->transform();
    ears.SetParent(t, false);
    // Zeroing the local pose after reparenting puts the listener exactly at the camera, facing the
    // same way, whatever offset it had before.
    ears.SetLocalPosition(engine::Vector3(0));
    ears.SetLocalRotation(engine::Quat::Identity());
}

} // namespace Tolvex
