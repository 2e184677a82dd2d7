// The player camera's view laws: where the chase camera settles and how fast it gets there, the
// look requests, the order of the change-camera control, and the first-person orbit.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/prefs/PlayerPrefs.h"
#include "presentation/CameraManager.h"
#include "presentation/ChildCameraPosition.h"
#include "presentation/PlayerCamera.h"
#include "race/RaceManager.h"
#include "vehicles/InputManager.h"
#include "vehicles/PlayerControl.h"
#include "presentation/CameraWorld.h"

using namespace Tolvex;
namespace Quat = engine::Quat;
using engine::Vector3;
using Mode = PlayerCamera::CameraMode;

namespace {

// Adds mounts on the car and the expected chase position to CameraWorld. The tests read the
// camera's internal values next to its transform, so a failure shows which of heading, height or
// distance is off.
class PlayerCameraTest : public CameraWorld {
protected:
    // The position is in the car's own axes, so the mount rides and turns with it. The tests add
    // their mounts before the camera's first frame, after which the camera's list holds them.
    engine::GameObject& Mount(const std::string& name, Mode mode, Vector3 at) {
        engine::GameObject& o = world.CreateGameObject(name, &car.transform());
        o.transform().SetLocalPosition(at);
        o.AddComponent<ChildCameraPosition>().mode = mode;
        return o;
    }
    // Measured from where the car is now, so it also holds for a moving car. The distance runs
    // against the car's original heading; a negative one gives a point in front.
    Vector3 Behind(float distance, float height) const {
        return car.transform().position() + Vector3(0, height, 0) - Quat::Euler(0, carYaw, 0) * Vector3(0, 0, distance);
    }
};

// The distance is 5 at rest and 6 at a speed of 20. The camera settles 1.5 above the car and looks
// at a point 0.5 above it. The 900 frames are 15 seconds, long enough for the damping to die out.
TEST_F(PlayerCameraTest, ChaseSettlesBehindTheCarFartherWithSpeed) {
    struct Case {
        float speed, distance;
    };
    for (const Case c : {Case{0, 5}, Case{20, 6}}) {
        SCOPED_TRACE(c.speed);
        body->SetVelocity(car.transform().forward() * c.speed);
        auto& view = CameraWith<PlayerCamera>();
        Frames(900);
        EXPECT_EQ(view.target.get(), &car);
        const engine::Transform& cam = view.transform();
        ExpectNear(cam.position(), Behind(c.distance, 1.5f), 2e-3f);
        ExpectNear(cam.forward(), engine::Vec::Normalized(car.transform().position() + Vector3(0, 0.5f, 0) - cam.position()));
        // The velocity as the player input reads it: straight ahead in the car's own axes.
        ExpectNear(view.velocityDir, Vector3(0, 0, c.speed));
        // Each case gets a new camera. The car is not put back, which does no harm, as the
        // expected values follow its current position.
        world.Destroy(&view.gameObject());
    }
}

TEST_F(PlayerCameraTest, EachFrameClosesEachGapByItsDampingRate) {
    auto& view = CameraWith<PlayerCamera>();
    // Starting at the origin makes the first height gap the whole wanted height, so the expected
    // value is a plain product.
    view.transform().SetPosition(Vector3(0, 0, 0));
    const float dt = 0.1f;
    Frames(1, dt);
    EXPECT_NEAR(view._wantedRotationAngle, carYaw, 1e-4f);
    EXPECT_NEAR(view._currentRotationAngle, carYaw * dt * 2.5f, 1e-3f);
    EXPECT_NEAR(view._currentHeight, (carAt.y + 1.5f) * dt * 5, 1e-4f);
    EXPECT_NEAR(view._currentDistance, 5 * dt * 5, 1e-4f);
    EXPECT_NEAR(view._currentHeight, view.transform().position().y, 1e-4f);
    // A frame longer than the damping allows lands on the wanted values, never past them.
    Frames(1, 0.3);
    EXPECT_NEAR(view._currentHeight, carAt.y + 1.5f, 1e-4f);
    EXPECT_NEAR(view._currentDistance, 5, 1e-4f);
}

// Looking back turns the wanted heading by 180 degrees and keeps distance and height, so the
// camera comes to rest 5 in front of the car, facing it. On release it must not jump: a frame of
// 0.1 s at rate 2.5 covers a quarter of the half turn, 45 degrees.
TEST_F(PlayerCameraTest, LookBackSwingsInFrontAndReleasingSwingsBackAtTheDampingRate) {
    auto& view = CameraWith<PlayerCamera>();
    Frames(600);
    view.lookBack = true;
    Frames(900);
    const Vector3 front = Behind(-5, 1.5f);
    ExpectNear(view.transform().position(), front, 2e-3f);
    ExpectNear(view.transform().forward(), engine::Vec::Normalized(carAt + Vector3(0, 0.5f, 0) - front));

    view.lookBack = false;
    const float before = view._currentRotationAngle;
    Frames(1, 0.1);
    // Half way round, the shorter arc is either way; the step is a quarter of the gap.
    const float step = std::abs(engine::Mathf::DeltaAngle(before, view._currentRotationAngle));
    EXPECT_NEAR(step, 180 * 0.25f, 0.2f);
    Frames(900);
    ExpectNear(view.transform().position(), Behind(5, 1.5f), 2e-3f);
}

// With several requests held, right beats left and back beats left. The wanted angle is not
// wrapped: from a heading of 30, left gives -60 and back gives 210. One frame is enough, because
// the wanted angle changes at once and only the current one is damped.
TEST_F(PlayerCameraTest, LookRequestsTurnTheWantedHeadingTheLastOneWinning) {
    auto& view = CameraWith<PlayerCamera>();
    Frames(1);
    struct Case {
        bool left, right, back;
        float offset;
    };
    for (const Case c : {Case{true, false, false, -90}, Case{false, true, false, 90}, Case{true, true, false, 90},
                         Case{true, false, true, 180}}) {
        view.lookLeft = c.left;
        view.lookRight = c.right;
        view.lookBack = c.back;
        Frames(1);
        EXPECT_NEAR(view._wantedRotationAngle, carYaw + c.offset, 1e-4f) << c.left << c.right << c.back;
    }
}

// An index of -1 means the chase view; 0 and 1 are the mounts in the order they were added. Three
// switches go through both mounts and back to -1.
TEST_F(PlayerCameraTest, ChangeCameraCyclesChaseFixedFirstPersonChase) {
    engine::GameObject& bumper = Mount("Bumper", Mode::Fixed, Vector3(0, 0.5f, 2.2f));
    Mount("Seat", Mode::FirstPerson, Vector3(-0.4f, 1.1f, 0));
    auto& view = CameraWith<PlayerCamera>();
    Frames(1);
    ASSERT_EQ(view._fixedCamPosition.size(), 2u);
    EXPECT_EQ(view._index, -1);
    EXPECT_EQ(view.GetComponent<engine::Camera>()->depth, -1);

    std::vector<Mode> seen{view.cameraMode};
    for (int i = 0; i < 3; ++i) {
        view.SwitchCameras();
        seen.push_back(view.cameraMode);
        if (view.cameraMode == Mode::Fixed) {
            // The switch sets the mode; the pose is compared after a frame has run in the new
            // view.
            Frames(1);
            ExpectNear(view.transform().position(), bumper.transform().position());
            EXPECT_LT(Quat::Angle(view.transform().rotation(), bumper.transform().rotation()), 0.01f);
        }
    }
    EXPECT_EQ(seen, (std::vector<Mode>{Mode::Chase, Mode::Fixed, Mode::FirstPerson, Mode::Chase}));
    EXPECT_EQ(view._index, -1);
}

// With an empty list the first step is already past the end, so the index must come back to -1 and
// never point at a mount that is not there.
TEST_F(PlayerCameraTest, WithoutMountsTheControlStaysInTheChaseView) {
    auto& view = CameraWith<PlayerCamera>();
    Frames(1);
    view.SwitchCameras();
    EXPECT_EQ(view.cameraMode, Mode::Chase);
    EXPECT_EQ(view._index, -1);
}

// The first switch goes from the chase view to the only mount and leaves the cinematic camera off.
// The second runs past the end of the list: the view returns to chase and, as the race is in
// Replay, the cinematic camera takes over from the player's.
TEST_F(PlayerCameraTest, DuringAReplayCyclingPastTheLastMountBringsBackTheCinematicCamera) {
    Mount("Bumper", Mode::Fixed, Vector3(0, 0.5f, 2.2f));
    auto& view = CameraWith<PlayerCamera>("Player Camera");
    auto& cinematic = world.CreateGameObject("Cinematic Camera").AddComponent<engine::Camera>();
    engine::GameObject& rig = world.CreateGameObject("Cameras");
    // The rig stays inactive until its cameras are assigned, so the manager wakes with its fields
    // filled in.
    rig.SetActive(false);
    auto& cameras = rig.AddComponent<CameraManager>();
    cameras.playerCamera = view.GetComponent<engine::Camera>();
    cameras.cinematicCamera = &cinematic;
    rig.SetActive(true);
    auto& race = world.CreateGameObject("Race").AddComponent<RaceManager>();
    race.SetEnabled(false); // the race itself is not set up here
    race._raceState = RaceState::Replay;
    Frames(1);

    cameras.ActivatePlayerCamera();
    view.SwitchCameras();
    EXPECT_FALSE(cinematic.enabled());
    view.SwitchCameras();
    EXPECT_EQ(view.cameraMode, Mode::Chase);
    EXPECT_TRUE(cinematic.enabled());
    EXPECT_FALSE(view.GetComponent<engine::Camera>()->enabled());
}

// The mount is destroyed while it is the one in use. Mode and index must both go back, since an
// index left at 0 would still stand for a mount that no longer exists.
TEST_F(PlayerCameraTest, AMountThatGoesWithItsCarFallsBackToTheChaseView) {
    engine::GameObject& bumper = Mount("Bumper", Mode::Fixed, Vector3(0, 0.5f, 2.2f));
    auto& view = CameraWith<PlayerCamera>();
    Frames(1);
    view.SwitchCameras();
    world.Destroy(&bumper);
    Frames(2);
    EXPECT_EQ(view.cameraMode, Mode::Chase);
    EXPECT_EQ(view._index, -1);
}

// Input turns the view at 100 degrees a second, with orbitY reversed: -1 raises the pitch angle.
// The orbit is added to the mount's rotation, and the position stays at the seat.
TEST_F(PlayerCameraTest, FirstPersonOrbitsWithinItsLimitsAndDriftsBackAfterASecondIdle) {
    engine::GameObject& seat = Mount("Seat", Mode::FirstPerson, Vector3(-0.4f, 1.1f, 0));
    auto& view = CameraWith<PlayerCamera>();
    Frames(1);
    view.SwitchCameras();
    ASSERT_EQ(view.cameraMode, Mode::FirstPerson);

    view.orbitX = 1;
    view.orbitY = -1;
    Frames(15, 0.02); // 0.3 s at 100 degrees a second
    EXPECT_NEAR(view._x, 30, 1e-3f);
    EXPECT_NEAR(view._y, 30, 1e-3f); // the pitch stops at its upper limit
    ExpectNear(view.transform().position(), seat.transform().position());
    EXPECT_LT(Quat::Angle(view.transform().rotation(), seat.transform().rotation() * Quat::Euler(30, 30, 0)), 0.05f);
    view.orbitY = 0;
    // One more second at 100 degrees a second would bring the yaw to 130; it stops at 60.
    Frames(50, 0.02);
    EXPECT_NEAR(view._x, 60, 1e-3f); // and the yaw at its own

    view.orbitX = 0;
    Frames(3, 0.25); // short of a second idle: the view holds
    EXPECT_NEAR(view._x, 60, 1e-3f);
    // The three frames before add up to 0.75 s; this one completes the second, and the return
    // begins within it. It closes 0.25 * 2.5 = 0.625 of the gap, so the yaw drops from 60 to 22.5.
    Frames(1, 0.25);
    EXPECT_NEAR(view._x, 60 * (1 - 0.25f * 2.5f), 1e-3f);
    // Each of these frames leaves 0.95 of the angle, so after 300 of them practically nothing
    // remains.
    Frames(300, 0.02);
    EXPECT_NEAR(view._x, 0, 0.01f);
    EXPECT_NEAR(view._y, 0, 0.01f);
}

// A full turn is added or taken off once, then the limits apply: -370 becomes -10 and 370 becomes
// 10, both inside the range, while 45 needs no wrapping and is cut to 30.
TEST(PlayerCameraClampAngle, WrapsOnceThenClamps) {
    struct Case {
        float angle, min, max, expected;
    };
    for (const Case c : {Case{-370, -20, 30, -10}, Case{370, -20, 30, 10}, Case{45, -20, 30, 30}, Case{-45, -20, 30, -20},
                         Case{5, -20, 30, 5}})
        EXPECT_FLOAT_EQ(PlayerCamera::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
}

} // namespace

namespace {

// The player's keys reach the camera through the car's PlayerControl.
class PlayerCameraInputTest : public PlayerCameraTest {
protected:
    // The preferences are switched to the in-memory store before any component is made, so no test
    // reads or writes saved ones. The store is opened by its member initialiser, which runs ahead
    // of this body.
    PlayerCameraInputTest() {
        engine::PlayerPrefs::Use(store.get());
        engine::InputModule::Options options;
        options.axesFile = std::string(TOLVEX_ASSETS_DIR) + "/input/axes.json";
        world.AddModule(std::make_unique<engine::InputModule>(options));
        world.CreateGameObject("Input").AddComponent<InputManager>();
        PlayerControl& control = car.AddComponent<PlayerControl>();
        control.inputType = InputTypes::Desktop;
        control.autoDetect = false;
    }
    // Detaches the store while it still exists: members are destroyed after this body, and the
    // world, which belongs to the base class, only after them.
    ~PlayerCameraInputTest() override { engine::PlayerPrefs::Use(nullptr); }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::OpenInMemory();
};

// The key is down for frames 0 to 2 and up in frame 3. With a single mount a second switch would
// return to the chase view, so ending on index 0 shows that a held key counts once.
TEST_F(PlayerCameraInputTest, TheChangeCameraKeySwitchesOncePerPressAndLookKeysTurnTheView) {
    Mount("Bumper", Mode::Fixed, Vector3(0, 0.5f, 2.2f));
    auto& view = CameraWith<PlayerCamera>();
    Frames(1);
    for (int frame = 0; frame < 4; ++frame) {
        engine::Input::SetScriptedKey(engine::KeyCode::V, frame < 3);
        Frames(1);
    }
    EXPECT_EQ(view.cameraMode, Mode::Fixed);
    EXPECT_EQ(view._index, 0);

    view.SwitchCameras(); // back to the chase view
    engine::Input::SetScriptedKey(engine::KeyCode::V, false);
    // The look-back key is taken from the input manager's bindings, so the test still holds if
    // that key is changed.
    const auto& keys = InputManager::instance->keyboardInput;
    engine::Input::SetScriptedKey(keys.cameraLookBACK, true);
    // One frame carries the key through the car's PlayerControl to the camera and turns its wanted
    // heading, from 30 to 210.
    Frames(1);
    EXPECT_TRUE(view.lookBack);
    EXPECT_NEAR(view._wantedRotationAngle, carYaw + 180, 1e-4f);
    engine::Input::SetScriptedKey(keys.cameraLookBACK, false);
    Frames(1);
    EXPECT_FALSE(view.lookBack);
}

} // namespace
