// The cameras of a real race scene: the rig the scene places, switched by the race, with the
// track's camera spots; the racers' markers; and what the player sees on the grid through the
// chase camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/GameTypes.h"
#include "career/DataManager.h"
#include "career/FreshProfile.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/TemplateStore.h"
#include "presentation/CameraManager.h"
#include "presentation/CinematicCamera.h"
#include "presentation/PlayerCamera.h"
#include "presentation/RacerName.h"
#include "presentation/RacerPointer.h"
#include "presentation/WaypointArrow.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"

using namespace Tolvex;

namespace {

class RaceSceneCameras : public FreshProfile {
protected:
    RaceSceneCameras() {
        tolvex::app::RegisterGameTypes();
        engine::Log::SetConsole(false);
        engine::Resources::SetAssetRoot(TOLVEX_ASSETS_DIR);
        Manager::DataManager::RaceType("Circuit");
        Manager::DataManager::Opponents(4);
    }
    ~RaceSceneCameras() override {
        world.reset();
        engine::Resources::SetAssetRoot("");
    }

    void Load(const std::string& name) {
        std::string error;
        auto scene = engine::SceneLoader::Load(templates, std::string(TOLVEX_ASSETS_DIR) + "/scenes/" + name + ".json", &error);
        ASSERT_TRUE(scene) << error;
        world->ReplaceScene(scene->name, std::move(scene->roots));
    }
    // Two seconds on the grid: the countdown has not begun, the chase camera has closed in.
    void WaitOnTheGrid() {
        for (int i = 0; i < 120; ++i) world->Frame(1.0 / 60.0);
    }

    engine::TemplateStore templates{TOLVEX_ASSETS_DIR}; // the cars the scene names live here
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
};

TEST_F(RaceSceneCameras, TheRaceShowsThePlayerCameraWithTheListenerAndTheTracksSpots) {
    engine::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(Load("Environment-1"));
    WaitOnTheGrid();
    for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;

    CameraManager* cameras = CameraManager::instance;
    ASSERT_TRUE(cameras && cameras->playerCamera && cameras->cinematicCamera && cameras->startingGridCamera && cameras->minimapCamera);
    EXPECT_TRUE(cameras->playerCamera->enabled());
    EXPECT_FALSE(cameras->cinematicCamera->enabled());
    EXPECT_FALSE(cameras->startingGridCamera->enabled());
    EXPECT_TRUE(cameras->minimapCamera->enabled()); // the race is Racing from the countdown on
    EXPECT_EQ(engine::Camera::main(), cameras->playerCamera.get());
    EXPECT_TRUE(cameras->minimapCamera->targetTexture);

    auto listeners = world->FindObjectsOfType<engine::AudioListener>();
    ASSERT_EQ(listeners.size(), 1u);
    EXPECT_EQ(listeners[0]->transform().parent(), &cameras->playerCamera->transform());

    auto* view = cameras->playerCamera->GetComponent<PlayerCamera>();
    engine::GameObject* player = world->FindWithTag("Player");
    ASSERT_TRUE(view && player);
    EXPECT_EQ(view->target.get(), player);
    EXPECT_EQ(view->_fixedCamPosition.size(), 2u); // bumper and driver's seat

    auto* cinematic = cameras->cinematicCamera->GetComponent<CinematicCamera>();
    ASSERT_TRUE(cinematic && cinematic->CameraPositionsParent);
    EXPECT_EQ(cinematic->CameraPositionsParent->name, "Camera Spots");
    EXPECT_EQ(cinematic->cameraPositions.size(), cinematic->CameraPositionsParent->children().size());
    EXPECT_GE(cinematic->cameraPositions.size(), 4u);
    EXPECT_TRUE(cinematic->closestPosition);
}

// The set-up puts a name tag on every opponent and a pointer over every racer. The pointers are
// for the minimap alone; the waypoint arrow rides with the chase camera; the music plays.
TEST_F(RaceSceneCameras, TheRaceMarksItsRacersForTheRightViews) {
    ASSERT_NO_FATAL_FAILURE(Load("Environment-1"));
    WaitOnTheGrid();
    const std::vector<Statistics*> racers = RaceManager::Racers();
    ASSERT_EQ(racers.size(), 4u);

    std::vector<const engine::GameObject*> tagged, pointed;
    for (const RacerName* tag : world->FindObjectsOfType<RacerName>(true)) tagged.push_back(tag->target.get());
    for (const RacerPointer* pointer : world->FindObjectsOfType<RacerPointer>(true)) {
        pointed.push_back(pointer->target.get());
        EXPECT_EQ(pointer->gameObject().layer, engine::Layers::NameToLayer("Minimap"));
        for (const engine::MeshRenderer* part : pointer->gameObject().GetComponentsInChildren<engine::MeshRenderer>(true))
            EXPECT_EQ(part->gameObject().layer, engine::Layers::NameToLayer("Minimap"));
    }
    for (const Statistics* racer : racers) {
        const engine::GameObject* car = &racer->gameObject();
        EXPECT_EQ(std::count(pointed.begin(), pointed.end(), car), 1) << car->name;
        EXPECT_EQ(std::count(tagged.begin(), tagged.end(), car), car->CompareTag("Player") ? 0 : 1) << car->name;
    }
    CameraManager* cameras = CameraManager::instance;
    ASSERT_TRUE(cameras);
    const int minimap = engine::Layers::NameToLayer("Minimap");
    ASSERT_GT(minimap, engine::Layers::IgnoreCollision);
    const auto draws = [minimap](const engine::Camera* camera) { return ((camera->cullingMask >> minimap) & 1) != 0; };
    EXPECT_FALSE(draws(cameras->playerCamera.get()));
    EXPECT_FALSE(draws(cameras->startingGridCamera.get()));
    EXPECT_FALSE(draws(cameras->cinematicCamera.get()));
    EXPECT_TRUE(draws(cameras->minimapCamera.get()));
    EXPECT_EQ(cameras->playerCamera->cullingMask | (1 << minimap), -1) << "the main views draw every other layer";

    auto* arrow = world->FindWithTag("Player")->GetComponent<WaypointArrow>();
    ASSERT_TRUE(arrow && arrow->waypointArrow);
    EXPECT_EQ(arrow->waypointArrow->transform().parent(), &cameras->playerCamera->transform());

    engine::GameObject* music = world->Find("Music");
    ASSERT_TRUE(music);
    auto* source = music->GetComponent<engine::AudioSource>();
    ASSERT_TRUE(source && source->clip);
    EXPECT_EQ(source->clip->name(), "Music");
    EXPECT_TRUE(source->isPlaying() && source->loop);
    EXPECT_LT(source->volume, 0.5f);
}

// A hidden offscreen window, or none where this machine can make no GL context.
engine::Window* OffscreenWindow(std::string& error) {
    static std::string openError;
    static engine::Window* shared = [] {
        if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", std::filesystem::temp_directory_path().c_str(), 1);
        engine::WindowSettings settings;
        settings.width = 320;
        settings.height = 180;
        settings.vsync = false;
        settings.hidden = true;
        // Only this process: the games the other tests start keep their own driver.
        const char* previous = std::getenv("SDL_VIDEODRIVER");
        const std::string saved = previous ? previous : "";
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::Window* opened = engine::Window::Open(settings, openError).release();
        if (previous) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
        else unsetenv("SDL_VIDEODRIVER");
        return opened;
    }();
    error = openError;
    return shared;
}

TEST_F(RaceSceneCameras, TheChaseViewOnTheGridShowsThePlayersCarWithItsWheels) {
    std::string error;
    engine::Window* window = OffscreenWindow(error);
    if (!window) GTEST_SKIP() << "no GL context here: " << error;
    engine::Screen::SetSize(window->width(), window->height());
    ASSERT_NO_FATAL_FAILURE(Load("Environment-1"));
    WaitOnTheGrid();
    // Drawn from here on only: the frames on the way are not looked at.
    world->AddModule(std::make_unique<engine::Renderer>(window)).swapBuffers = false;

    engine::Camera* camera = engine::Camera::main();
    engine::GameObject* player = world->FindWithTag("Player");
    ASSERT_TRUE(camera && player);
    const engine::Vector3 carOnScreen = camera->WorldToViewportPoint(player->transform().position() + engine::Vector3(0, 0.6f, 0));
    EXPECT_NEAR(carOnScreen.x, 0.5f, 0.05f);
    EXPECT_GT(carOnScreen.y, 0.2f);
    EXPECT_LT(carOnScreen.y, 0.6f);
    EXPECT_NEAR(carOnScreen.z, 5.0f, 0.5f);

    // The same picture with and without the car: what differs is the car.
    camera->Render();
    const std::vector<std::uint8_t> with = window->ReadPixels();
    for (engine::MeshRenderer* r : player->GetComponentsInChildren<engine::MeshRenderer>()) r->SetEnabled(false);
    camera->Render();
    const std::vector<std::uint8_t> without = window->ReadPixels();
    ASSERT_EQ(with.size(), without.size());

    const engine::Color paint = player->transform().Find("Body/Lower Body")->GetComponent<engine::MeshRenderer>()->sharedMaterial()->color;
    int changed = 0, painted = 0, dark = 0, left = 320, right = 0;
    for (std::size_t i = 0; i + 3 < with.size(); i += 4) {
        const int r = with[i], g = with[i + 1], b = with[i + 2];
        if (std::abs(r - without[i]) + std::abs(g - without[i + 1]) + std::abs(b - without[i + 2]) < 30) continue;
        ++changed;
        const int x = static_cast<int>(i / 4 % 320);
        left = std::min(left, x);
        right = std::max(right, x);
        // Lit paint keeps the order of the paint's channels; tyres and windows are near black.
        const bool sameOrder = (paint.x >= paint.y) == (r >= g) && (paint.y >= paint.z) == (g >= b) && (paint.x >= paint.z) == (r >= b);
        if (sameOrder && r + g + b > 120) ++painted;
        if (r + g + b < 90) ++dark;
    }
    const int pixels = 320 * 180;
    EXPECT_GT(changed, pixels / 50) << "the car covers too little of the picture";
    EXPECT_GT(painted, changed / 4) << "too little of the car shows its paint";
    EXPECT_GT(dark, pixels / 1000) << "no tyres or windows";
    // In the middle of the picture, as wide as a car seen from five metres behind.
    EXPECT_LT(left, 160);
    EXPECT_GT(right, 160);
    EXPECT_GT(right - left, 320 / 6);
}

} // namespace
