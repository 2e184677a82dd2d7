#include "presentation/PlayerCamera.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "presentation/CameraManager.h"
#include "presentation/CameraTarget.h"
#include "presentation/ChildCameraPosition.h"
#include "race/RaceManager.h"
#include "vehicles/PlayerControl.h"

namespace Tolvex {

namespace {

// Until the replay recorder exists, a race in its Replay state is a replay being watched.
bool ReplayPlaying() {
    RaceManager* race = RaceManager::instance.get();
    return race && race->_raceState == RaceState::Replay;
}

} // namespace

void PlayerCamera::Start() {
    _index = -1;
    // Drawn first, so that any camera of higher depth (a minimap in a corner) draws over it.
    if (auto* camera = GetComponent<engine::Camera>()) camera->depth = -1;
    // A target given by the scene has its body and mounts picked up here, as a found one does.
    if (target && !_rigid) {
        _rigid = target->GetComponent<engine::Rigidbody>();
        control_ = target->GetComponent<PlayerControl>();
        GetFixedCameraPositions();
    }
}

void PlayerCamera::Update() {
    if (!FindPlayerTarget(target)) return;
    _rigid = target->GetComponent<engine::Rigidbody>();
    control_ = target->GetComponent<PlayerControl>();
    GetFixedCameraPositions();
}

void PlayerCamera::TakePlayerInput() {
    const PlayerControl* control = control_.get();
    if (!control || !control->isActiveAndEnabled()) return;
    const PlayerCameraInput& in = control->cameraInput;
    lookLeft = in.lookLeft;
    lookRight = in.lookRight;
    lookBack = in.lookBack;
    orbitX = in.orbitX;
    orbitY = in.orbitY;
    if (in.switchCamera) SwitchCameras();
}

void PlayerCamera::LateUpdate() {
    if (!target) return;
    TakePlayerInput();
    // Nothing draws a headless world: of the placing, only the return from a lost mount stays.
    if (Unseen(*this)) {
        if (cameraMode != CameraMode::Chase && !CurrentMount()) ReturnToChase();
        return;
    }
    const float dt = engine::Time::deltaTime();
    switch (cameraMode) {
    case CameraMode::Chase: ChaseCamera(dt); break;
    case CameraMode::Fixed: FixedCamera(); break;
    case CameraMode::FirstPerson: FirstPersonCamera(dt); break;
    }
}

void PlayerCamera::SwitchCameras() {
    ++_index;
    CycleCameraPositions();
}

void PlayerCamera::CycleCameraPositions() {
    if (_index >= 0 && _index < static_cast<int>(_fixedCamPosition.size())) {
        const engine::GameObject* mount = _fixedCamPosition[static_cast<std::size_t>(_index)].get();
        const auto* marker = mount ? mount->GetComponent<ChildCameraPosition>() : nullptr;
        cameraMode = marker && marker->mode == CameraMode::FirstPerson ? CameraMode::FirstPerson : CameraMode::Fixed;
        return;
    }
    cameraMode = CameraMode::Chase;
    _index = -1;
    if (ReplayPlaying())
        if (CameraManager* cameras = CameraManager::instance.get()) cameras->ActivateCinematicCamera();
}

void PlayerCamera::GetFixedCameraPositions() {
    // The mounts of a car that has gone are gone with it: a new target brings its own.
    _fixedCamPosition.clear();
    if (!target) return;
    target->VisitHierarchy([this](const engine::GameObject& o) {
        if (o.activeInHierarchy() && o.GetComponent<ChildCameraPosition>())
            _fixedCamPosition.emplace_back(const_cast<engine::GameObject*>(&o));
        return true;
    });
}

void PlayerCamera::ReturnToChase() {
    cameraMode = CameraMode::Chase;
    _index = -1;
}

engine::GameObject* PlayerCamera::CurrentMount() const {
    if (_index < 0 || _index >= static_cast<int>(_fixedCamPosition.size())) return nullptr;
    return _fixedCamPosition[static_cast<std::size_t>(_index)].get();
}

void PlayerCamera::ChaseCamera(float dt) {
    using namespace engine;
    Transform& self = transform();
    const Transform& car = target->transform();
    const float carHeading = engine::Quat::Yaw(car.rotation());

    _wantedHeight = car.position().y + height;
    _currentHeight = self.position().y;
    _currentRotationAngle = engine::Quat::Yaw(self.rotation());
    if (!lookLeft && !lookRight && !lookBack) _wantedRotationAngle = carHeading;
    _currentRotationAngle = Mathf::LerpAngle(_currentRotationAngle, _wantedRotationAngle, dt * rotationDamping);
    _currentHeight = Mathf::Lerp(_currentHeight, _wantedHeight, heightDamping * dt);

    const Vector3 velocity = _rigid ? _rigid->velocity() : Vector3(0);
    float wantedDistance = distance;
    if (distanceBasedOnVelocity) wantedDistance += Vec::Magnitude(velocity) * distanceMultiplier;
    _currentDistance = Mathf::Lerp(_currentDistance, wantedDistance, distanceZoomSpeed * dt);
    _currentRotation = Quat::Euler(0, _currentRotationAngle, 0);
    velocityDir = car.InverseTransformDirection(velocity);

    // Taken up from the next frame on; with several held, the last one wins.
    if (lookLeft) _wantedRotationAngle = carHeading - 90;
    if (lookRight) _wantedRotationAngle = carHeading + 90;
    if (lookBack) _wantedRotationAngle = carHeading + 180;

    const Vector3 at = car.position();
    _wantedPosition = Vector3(at.x, _currentHeight, at.z) - _currentRotation * Vec::forward * _currentDistance;
    self.SetPosition(_wantedPosition);
    _lookAtVector = at + Vector3(0, lookAtHeight, 0);
    self.LookAt(_lookAtVector);
}

void PlayerCamera::FixedCamera() {
    engine::GameObject* mount = CurrentMount();
    if (!mount) {
        // The mount went with its car: back to the chase view rather than a frozen picture.
        ReturnToChase();
        return;
    }
    transform().SetPositionAndRotation(mount->transform().position(), mount->transform().rotation());
}

void PlayerCamera::FirstPersonCamera(float dt) {
    engine::GameObject* mount = CurrentMount();
    if (!mount) {
        ReturnToChase();
        return;
    }
    if (allowOrbit) {
        _x += orbitX * xSpeed * dt;
        _y -= orbitY * ySpeed * dt;
    }
    if (orbitX != 0 || orbitY != 0) {
        _autoSnapTimer = 0;
    } else {
        _autoSnapTimer += dt;
        if (_autoSnapTimer >= 1 && autoSnapRotation) {
            _x = engine::Mathf::Lerp(_x, 0, dt * 2.5f);
            _y = engine::Mathf::Lerp(_y, 0, dt * 2.5f);
        }
    }
    _y = ClampAngle(_y, yMinLimit, yMaxLimit);
    _x = ClampAngle(_x, xMinLimit, xMaxLimit);
    const engine::Transform& m = mount->transform();
    transform().SetPositionAndRotation(m.position(), m.rotation() * engine::Quat::Euler(_y, _x, 0));
}

float PlayerCamera::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return engine::Mathf::Clamp(angle, min, max);
}

} // namespace Tolvex
