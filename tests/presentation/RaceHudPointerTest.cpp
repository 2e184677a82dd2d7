// A player's mouse on the shipped race HUD: the on-screen pause button pauses the race and the
// pause panel's Resume button resumes it, through the same module, template and actions a
// windowed run uses.
#include <gtest/gtest.h>

#include "app/GameTypes.h"
#include "career/DataManager.h"
#include "career/FreshProfile.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/TemplateStore.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiModule.h"
#include "presentation/RaceUI.h"
#include "race/RaceManager.h"

using namespace Tolvex;

namespace {

// Runs the race in a private world, but the log, asset root, screen size, input and race settings
// are static and shared by the process, so the constructor sets them before a scene is loaded.
class RaceHudPointer : public FreshProfile {
protected:
    RaceHudPointer() {
        tolvex::app::RegisterGameTypes();
        engine::Log::SetConsole(false);
        engine::Resources::SetAssetRoot(TOLVEX_ASSETS_DIR);
        engine::Screen::SetSize(1280, 720);
        engine::Input::Reset();
        Manager::DataManager::RaceType("Circuit");
        Manager::DataManager::Opponents(2);
        // The world owns the module; this pointer is valid only until world is reset.
        ui = &world->AddModule(std::make_unique<engine::ui::UiModule>());
    }
    ~RaceHudPointer() override {
        engine::Input::ClearScripted();
        // Destroyed by hand because members otherwise go after this body, when the asset root has
        // already been cleared.
        world.reset();
        engine::Resources::SetAssetRoot("");
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(1.0 / 60.0);
    }
    // A click at the middle of `path`'s rectangle, as the window reports the mouse.
    void Click(const std::string& path) {
        engine::GameObject* o = engine::Find(path);
        ASSERT_TRUE(o) << path;
        ui->Layout(*world); // where the last frame drew it
        const engine::UiRect r = o->GetComponent<engine::ui::RectTransform>()->screenRect();
        // Layout y grows downwards and mouse y upwards, so y is flipped: a centre at 40 becomes
        // 680. The 720 must match the height given to Screen::SetSize().
        engine::Input::SetScriptedMousePosition({r.x + r.width / 2, 720 - (r.y + r.height / 2)});
        // Moving, pressing and releasing each get a frame, since a press and release set between
        // two frames would never be seen as held.
        Frames(1);
        engine::Input::SetScriptedMouseButton(0, true);
        Frames(1);
        engine::Input::SetScriptedMouseButton(0, false);
        Frames(2);
    }

    engine::TemplateStore templates{TOLVEX_ASSETS_DIR};
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    engine::ui::UiModule* ui = nullptr;
};

TEST_F(RaceHudPointer, ThePauseButtonPausesAndResumeResumes) {
    std::string error;
    auto scene = engine::SceneLoader::Load(templates, std::string(TOLVEX_ASSETS_DIR) + "/scenes/Environment-1.json", &error);
    ASSERT_TRUE(scene) << error;
    world->ReplaceScene(scene->name, std::move(scene->roots));
    RaceManager* race = nullptr;
    // Waits at most 1200 frames, 20 simulated seconds. The instance is read again after each frame
    // because it may be null until the scene has started.
    for (int i = 0; i < 60 * 20 && !(race && race->_raceState == RaceState::Racing); ++i) {
        Frames(1);
        race = RaceManager::instance.get();
    }
    // The loop also ends when its frames run out, so the state is checked again.
    ASSERT_TRUE(race && race->_raceState == RaceState::Racing);

    Click("Race HUD/Race Panel/Pause Button");
    EXPECT_EQ(race->_raceState, RaceState::Paused);
    EXPECT_TRUE(RaceUI::instance->pausePanel->activeSelf());
    // This click also shows that the UI keeps handling input while the race is paused.
    Click("Race HUD/Pause Panel/Resume Button");
    EXPECT_EQ(race->_raceState, RaceState::Racing);
    EXPECT_FALSE(RaceUI::instance->pausePanel->activeSelf());
}

} // namespace
