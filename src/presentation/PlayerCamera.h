#pragma once
// The player's view while racing: a chase camera that trails the car and swings round on the
// look requests, or a view from one of the car's mounts (fixed, or first person with an orbit
// that drifts back to centre). Moves after all frame updates, so it sees the car's final pose.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/physics/Rigidbody.h"

namespace Tolvex {

class PlayerControl;

class PlayerCamera : public engine::Component {
public:
    enum class CameraMode { Chase = 0, Fixed = 1, FirstPerson = 2 };

    CameraMode cameraMode = CameraMode::Chase;
    engine::Ref<engine::Rigidbody> _rigid;
    engine::Ref<engine::GameObject> target;
    float distance = 5;
    float height = 1.5f;
    float lookAtHeight = 0.5f;
    float heightDamping = 5;
    float rotationDamping = 2.5f;
    float distanceZoomSpeed = 5;
    float distanceMultiplier = 0.05f;
    bool distanceBasedOnVelocity = true;
    float _currentDistance = 0;
    float _wantedRotationAngle = 0;
    float _wantedHeight = 0;
    float _currentRotationAngle = 45;
    float _currentHeight = 0;
    engine::Quaternion _currentRotation{1, 0, 0, 0};
    engine::Vector3 _lookAtVector{0};
    engine::Vector3 _wantedPosition{0};
    engine::Vector3 velocityDir{0};
    bool lookLeft = false;
    bool lookRight = false;
    bool lookBack = false;
    float xSpeed = 100;
    float ySpeed = 100;
    float yMinLimit = -20;
    float yMaxLimit = 30;
    float xMinLimit = -60;
    float xMaxLimit = 60;
    float _x = 0;
    float _y = 0;
    bool allowOrbit = true;
    bool autoSnapRotation = true;
    float orbitX = 0;
    float orbitY = 0;
    float _autoSnapTimer = 0;
    std::vector<engine::Ref<engine::GameObject>> _fixedCamPosition;
    int _index = -1;

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // The change-camera control: the next mount, and after the last one the chase view again.
    void SwitchCameras();
    void CycleCameraPositions();
    void GetFixedCameraPositions();

    void ChaseCamera(float dt);
    void FixedCamera();
    void FirstPersonCamera(float dt);

    static float ClampAngle(float angle, float min, float max);

private:
    // The mount of `_index`, or null when the index is out of range or the mount has gone.
    engine::GameObject* CurrentMount() const;
    void ReturnToChase();
    // The player's look, orbit and change-camera requests of this frame, when the car has them.
    void TakePlayerInput();

    engine::Ref<PlayerControl> control_;
};

} // namespace Tolvex
