#pragma once
// The race scene's choice of view: which of the starting-grid, player and cinematic cameras is
// the one drawn, with the scene's single audio listener riding on it; and the minimap camera,
// drawn only while racing.
#include <vector>

#include "platform/audio/AudioListener.h"
#include "platform/core/Component.h"
#include "platform/render/Camera.h"

namespace Tolvex {

class CameraManager : public engine::Component {
public:
    static inline engine::Ref<CameraManager> instance;

    std::vector<engine::Ref<engine::Camera>> cameraList;
    engine::Ref<engine::AudioListener> audioListener;
    engine::Ref<engine::Camera> startingGridCamera;
    engine::Ref<engine::Camera> playerCamera;
    engine::Ref<engine::Camera> cinematicCamera;
    engine::Ref<engine::Camera> minimapCamera;

    void Awake() override;
    void Update() override;

    void ActivateStartingGridCamera();
    void ActivatePlayerCamera();
    void ActivateCinematicCamera();
    // The replay's camera control: cinematic, then the player camera in its current view, then
    // each of its mounts, then cinematic again.
    void SwicthBetweenReplayCameras();
    void SetAudioListerParent(engine::Transform* t);

private:
    void CreateAudioListener();
    void ActivateCamera(engine::Camera* chosen);
};

} // namespace Tolvex
