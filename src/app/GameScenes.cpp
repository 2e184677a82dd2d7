#include "app/GameScenes.h"

#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/input/InputModule.h"
#include "platform/ui/UiModule.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/SceneManager.h"

namespace tolvex::app {
namespace {

// TOLVEX_ASSETS points an installed or moved game at its assets; a build from source uses the
// assets folder of its checkout.
std::string AssetRoot() {
    const char* env = std::getenv("TOLVEX_ASSETS");
    return env && *env ? env : TOLVEX_ASSETS_DIR;
}

} // namespace

void UseGameAssets() { engine::Resources::SetAssetRoot(AssetRoot()); }

void InstallEngineModules(engine::World& world) {
    UseGameAssets();
    const std::string root = engine::Resources::AssetRoot();
    world.AddModule(std::make_unique<engine::PhysicsWorld>());
    // A windowed run has already added input that reads the devices.
    if (!world.GetModule<engine::InputModule>()) world.AddModule(std::make_unique<engine::InputModule>());
    // After input, so that its pointer events are this frame's.
    world.AddModule(std::make_unique<engine::ui::UiModule>());
    auto& scenes = world.AddModule(std::make_unique<engine::SceneManager>(world, root));
    scenes.AddScene("Start");
    scenes.AddScene("Menu");
    for (int i = 1; i <= 10; ++i) scenes.AddScene("Environment-" + std::to_string(i));
}

bool LoadFirstScene(engine::World& world, const std::string& name) {
    auto* scenes = world.GetModule<engine::SceneManager>();
    if (!scenes || !scenes->LoadScene(name)) return false; // the reason is in the log
    // The store folds its write-ahead log back between scenes, never in the middle of a race.
    engine::PlayerPrefs::Current().Checkpoint();
    return true;
}

} // namespace tolvex::app
