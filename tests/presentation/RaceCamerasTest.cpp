// The race's choice of camera with its audio listener, and the trackside, orbit and minimap views.
#include <gtest/gtest.h>

#include "platform/audio/AudioListener.h"
#include "platform/core/Time.h"
#include "presentation/CameraManager.h"
#include "presentation/CameraWorld.h"
#include "presentation/CinematicCamera.h"
#include "presentation/MinimapFollowTarget.h"
#include "presentation/OrbitAroundCamera.h"
#include "presentation/PlayerCamera.h"
#include "race/RaceManager.h"

using namespace Tolvex;
namespace Quat = engine::Quat;
using engine::Vector3;

namespace {

// Four cameras for the manager, each on its own object. They are made by member initialisers,
// which works because the world is in the base class and already exists; Rig can then take their
// addresses.
class CameraManagerTest : public CameraWorld {
protected:
    // The rig as a scene builds it: the manager's fields are set before it awakes.
    CameraManager& Rig(bool withGrid = true, engine::Camera* cinematicView = nullptr) {
        engine::GameObject& rig = world.CreateGameObject("Race Cameras");
        rig.SetActive(false);
        auto& manager = rig.AddComponent<CameraManager>();
        // Without the grid the field is left unassigned, which is the case
        // AnUnassignedViewLeavesEveryCameraAsItWas needs.
        if (withGrid) manager.startingGridCamera = &grid;
        manager.playerCamera = &player;
        // A test may pass a camera that already has another role, to see it named twice.
        manager.cinematicCamera = cinematicView ? cinematicView : &cinematic;
        manager.minimapCamera = &minimap;
        // The manager wakes on activation and fills its list and listener there, so tests can read
        // both without playing a frame.
        rig.SetActive(true);
        return manager;
    }
    engine::Camera& Camera(const std::string& name) { return world.CreateGameObject(name).AddComponent<engine::Camera>(); }

    engine::Camera& grid = Camera("Grid");
    engine::Camera& player = Camera("Player");
    engine::Camera& cinematic = Camera("Cinematic");
    engine::Camera& minimap = Camera("Minimap");
};

TEST_F(CameraManagerTest, MakesTheOnlyAudioListenerAndListsTheThreeViewsInOrder) {
    auto& old = player.gameObject().AddComponent<engine::AudioListener>();
    // A Ref turns null once its object is destroyed; the plain reference could not be asked after
    // that.
    engine::Ref<engine::AudioListener> oldRef = &old;
    auto& manager = Rig();
    ASSERT_TRUE(manager.audioListener);
    EXPECT_EQ(manager.audioListener->gameObject().name, "AudioListener");
    EXPECT_EQ(CameraManager::instance.get(), &manager);
    ASSERT_EQ(manager.cameraList.size(), 3u);
    EXPECT_EQ(manager.cameraList[0].get(), &grid);
    EXPECT_EQ(manager.cameraList[1].get(), &player);
    EXPECT_EQ(manager.cameraList[2].get(), &cinematic);
    // The old listener goes within this frame, so only after it can the world be searched for the
    // one that remains.
    Frames(1);
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(world.FindObjectsOfType<engine::AudioListener>(true).size(), 1u);
}

// The player camera fills both the player and the cinematic slot, so the list holds the grid and
// the player, two entries instead of three.
TEST_F(CameraManagerTest, ACameraNamedTwiceIsListedOnce) {
    auto& manager = Rig(true, &player);
    ASSERT_EQ(manager.cameraList.size(), 2u);
    EXPECT_EQ(manager.cameraList[1].get(), &player);
}

// The player camera is moved and turned first, away from the origin where the other two stand. The
// listener becomes a child of the chosen camera, and it must also take over that camera's pose: a
// new parent with the old world position kept would fail the position check.
TEST_F(CameraManagerTest, ActivatingAViewEnablesOnlyItAndCarriesTheListener) {
    auto& manager = Rig();
    player.transform().SetPositionAndRotation(Vector3(3, 4, 5), Quat::Euler(10, 20, 0));
    const struct {
        void (CameraManager::*activate)();
        engine::Camera* chosen;
    } cases[] = {{&CameraManager::ActivateStartingGridCamera, &grid},
                 {&CameraManager::ActivatePlayerCamera, &player},
                 {&CameraManager::ActivateCinematicCamera, &cinematic}};
    for (const auto& c : cases) {
        (manager.*c.activate)();
        for (engine::Camera* camera : {&grid, &player, &cinematic}) EXPECT_EQ(camera->enabled(), camera == c.chosen) << c.chosen->name();
        const engine::Transform& ears = manager.audioListener->transform();
        EXPECT_EQ(ears.parent(), &c.chosen->transform());
        ExpectNear(ears.position(), c.chosen->transform().position());
        EXPECT_LT(Quat::Angle(ears.rotation(), c.chosen->transform().rotation()), 0.01f);
    }
}

// The player view is switched on first. Asking for the missing grid view must then change nothing:
// the player camera stays on and keeps the listener, instead of everything being turned off with
// nothing to replace it.
TEST_F(CameraManagerTest, AnUnassignedViewLeavesEveryCameraAsItWas) {
    auto& manager = Rig(false);
    manager.ActivatePlayerCamera();
    manager.ActivateStartingGridCamera();
    EXPECT_TRUE(player.enabled());
    EXPECT_FALSE(cinematic.enabled());
    EXPECT_TRUE(grid.enabled()); // never listed, never touched
    EXPECT_EQ(manager.audioListener->transform().parent(), &player.transform());
}

// The first call only swaps the cinematic camera for the player's, leaving its index at -1. From
// then on the call steps through the player camera's mounts, and with none to step to, both view
// and camera stay as they are.
TEST_F(CameraManagerTest, ReplayControlGoesFromCinematicToThePlayerCameraThenThroughItsMounts) {
    auto& view = player.gameObject().AddComponent<PlayerCamera>();
    auto& manager = Rig();
    Frames(1);
    manager.ActivateCinematicCamera();
    manager.SwicthBetweenReplayCameras();
    EXPECT_TRUE(player.enabled());
    EXPECT_FALSE(cinematic.enabled());
    EXPECT_EQ(view._index, -1);
    manager.SwicthBetweenReplayCameras(); // no mounts: it stays on the chase view
    EXPECT_EQ(view.cameraMode, PlayerCamera::CameraMode::Chase);
    EXPECT_TRUE(player.enabled());
}

// The minimap camera is left alone until a race exists. After that its state follows the race
// state every frame; Racing comes up twice to show that the minimap returns after a pause. The
// race component is disabled, so the states set here by hand are not changed by its own updates.
TEST_F(CameraManagerTest, MinimapDrawsExactlyWhileRacing) {
    Rig();
    Frames(1);
    EXPECT_TRUE(minimap.enabled()); // no race, no say
    auto& race = world.CreateGameObject("Race").AddComponent<RaceManager>();
    race.SetEnabled(false);
    for (RaceState state : {RaceState::StartingGrid, RaceState::Racing, RaceState::Paused, RaceState::Racing, RaceState::Complete,
                            RaceState::Replay}) {
        race._raceState = state;
        Frames(1);
        EXPECT_EQ(minimap.enabled(), state == RaceState::Racing) << static_cast<int>(state);
    }
}

using TrackCamerasTest = CameraWorld;

// 30 frames of 0.1 s make 3 seconds, and 15 degrees in that time is 5 a second. The camera stands
// 7 back and 1 up from the car, turned by the orbit angle alone: the car's own heading of 30 plays
// no part.
TEST_F(TrackCamerasTest, OrbitKeepsTurningOnUnscaledTimeWhilePaused) {
    auto& orbit = CameraWith<OrbitAroundCamera>();
    engine::Time::SetTimeScale(0);
    Frames(30, 0.1);
    // The time scale is static and would carry over into later tests, so it is set back before the
    // checks.
    engine::Time::SetTimeScale(1);
    EXPECT_NEAR(orbit.x, 15, 1e-3f);
    ExpectNear(orbit.transform().position(), carAt + Quat::Euler(0, 15, 0) * Vector3(0, 1, -7));
    ExpectNear(orbit.transform().forward(), engine::Vec::Normalized(carAt - orbit.transform().position()));
}

// The first frame, with both flags off, must leave the map's yaw alone. With both on, x and z come
// from the car, while the height becomes 100, although the map began at 50 and the car is at 3.
TEST_F(TrackCamerasTest, MinimapFollowsThePositionAndYawItIsAskedTo) {
    auto& map = CameraWith<MinimapFollowTarget>();
    map.transform().SetPositionAndRotation(Vector3(0, 50, 0), Quat::Euler(90, 0, 0));
    Frames(1);
    EXPECT_NEAR(map.transform().eulerAngles().y, 0, 1e-3f); // neither flag: it stays
    map.followPosition = true;
    map.followRotation = true;
    car.transform().SetPositionAndRotation(Vector3(-40, 3, 12), Quat::Euler(0, 250, 0));
    Frames(1);
    ExpectNear(map.transform().position(), Vector3(-40, 100, 12));
    // Still looking straight down, with the car's heading up the picture.
    ExpectNear(map.transform().forward(), Vector3(0, -1, 0));
    ExpectNear(map.transform().up(), car.transform().forward());
}

// Spots are gathered through the whole tree under the parent, leaving out inactive ones: Far,
// Group and Deep make three. Hidden would be the nearest, 1 away, if it counted. Far and Deep are
// both 90 away, and the tie goes to the one found first.
TEST_F(TrackCamerasTest, CinematicStandsAtTheNearestSpotAndZoomsWithDistance) {
    engine::GameObject& spots = world.CreateGameObject("Camera Spots");
    // Places the spot in world coordinates, so Deep is 90 from the car even though its parent is
    // 500 away.
    const auto spot = [&](const std::string& name, Vector3 at, engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& o = world.CreateGameObject(name, parent ? parent : &spots.transform());
        o.transform().SetPosition(at);
        return o;
    };
    engine::GameObject& far = spot("Far", carAt + Vector3(0, 0, 90), nullptr);
    engine::GameObject& group = spot("Group", carAt + Vector3(500, 0, 0), nullptr);
    spot("Deep", carAt + Vector3(0, 0, -90), &group.transform()); // as near as Far, which comes first
    spot("Hidden", carAt + Vector3(1, 0, 0), nullptr).SetActive(false);
    auto& view = CameraWith<CinematicCamera>();
    view.CameraPositionsParent = &spots;
    auto* camera = view.GetComponent<engine::Camera>();
    // The target field of view at a distance of 90 is 50. The camera starts at 60, and this frame
    // of 1/60 s closes one sixtieth of the gap of 10, giving about 59.83.
    Frames(1);
    ASSERT_EQ(view.cameraPositions.size(), 3u);
    EXPECT_EQ(view.closestPosition.get(), &far);
    ExpectNear(view.transform().position(), far.transform().position());
    ExpectNear(view.transform().forward(), Vector3(0, 0, -1));
    EXPECT_NEAR(camera->fieldOfView, 60 + (50 - 60) / 60.0f, 1e-3f); // one sixtieth of the way
    // The zoom runs on unscaled time: it goes on in a paused replay.
    engine::Time::SetTimeScale(0);
    Frames(600);
    engine::Time::SetTimeScale(1);
    EXPECT_NEAR(camera->fieldOfView, 50, 0.01f);

    struct Case {
        float distance, fov;
    };
    // The first three values fit 60 - 900 / distance: 50 at 90, 45 at 60 and 30 at 30. Nearer than
    // that the result is held at 30, and a distance of 0 must give 30 as well.
    for (const Case c : {Case{90, 50}, Case{60, 45}, Case{30, 30}, Case{5, 30}, Case{0, 30}})
        EXPECT_NEAR(CinematicCamera::TargetFieldOfView(c.distance), c.fov, 1e-4f) << c.distance;
}

} // namespace
