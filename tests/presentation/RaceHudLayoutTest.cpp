// The race HUD as the game ships it (assets/templates/hud/RaceHud.json, written by
// tools/hudtemplate): every panel laid out on the window at the sizes players use, and the
// buttons wired to the HUD's actions.
#include <gtest/gtest.h>

#include <set>

#include "app/GameTypes.h"
#include "platform/core/World.h"
#include "platform/scene/TemplateStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "presentation/RaceUI.h"

namespace {

using namespace engine;

// Each test gets its own world with one fresh copy of the HUD template. When the template fails to
// load, the ASSERT in SetUp() keeps gtest from running the test body, so the tests can use root
// without a null check.
class RaceHudLayout : public ::testing::Test {
protected:
    void SetUp() override {
        tolvex::app::RegisterGameTypes();
        std::string error;
        const GameObject* hud = templates.Get("hud/RaceHud.json", &error);
        ASSERT_TRUE(hud) << error;
        root = &world.Instantiate(*hud);
        // Everything at once (every panel, the on-screen controls): each must fit on its own.
        std::vector<GameObject*> all;
        // The objects are gathered first and switched on afterwards, so nothing changes state
        // during the walk. The visitor hands out const references, but the objects belong to the
        // non-const world, which makes the cast legal.
        root->VisitHierarchy([&](const GameObject& o) {
            all.push_back(const_cast<GameObject*>(&o));
            return true;
        });
        for (GameObject* o : all) o->SetActive(true);
    }
    // The path is relative to the HUD root and must name an existing object, because the result is
    // dereferenced directly.
    GameObject* Panel(const std::string& name) { return &root->transform().Find(name)->gameObject(); }

    // Declared before world, so it is destroyed after it and outlives the objects instantiated
    // from it.
    TemplateStore templates{TOLVEX_ASSETS_DIR};
    World world;
    GameObject* root = nullptr;
};

TEST_F(RaceHudLayout, EveryTextAndImageLiesOnTheWindowAtCommonSizes) {
    // The sizes cover wide, 4:3, extra wide and upright windows, so anchoring errors on either
    // axis show up.
    for (Vector2 screen : {Vector2(1280, 720), Vector2(1920, 1080), Vector2(800, 600), Vector2(2560, 1080), Vector2(1080, 1920)}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        int checked = 0;
        for (const ui::UiNode& n : ui::UiLayout::Build(world, screen)) {
            if (!n.object->GetComponent<ui::Text>() && !n.object->GetComponent<ui::Image>()) continue;
            const UiRect& r = n.rect;
            // Empty cells of columns a table does not show have no width; the rest must be seen.
            if (r.width <= 0 || r.height <= 0) continue;
            ++checked;
            // Half a unit of slack absorbs rounding: at 1280 wide a right edge of 1280.4 passes
            // and 1280.6 fails.
            EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= screen.x + 0.5f && r.y + r.height <= screen.y + 0.5f)
                << n.object->Path() << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
        }
        // Guards against an empty pass: if the layout gave few nodes or zero-sized rectangles, the
        // loop would skip them all without failing.
        EXPECT_GT(checked, 200);
    }
}

TEST_F(RaceHudLayout, TheReadoutsDoNotOverlapEachOther) {
    const auto nodes = ui::UiLayout::Build(world, {1280, 720});
    auto rectOf = [&](const std::string& path) {
        for (const ui::UiNode& n : nodes)
            if (n.object->Path() == "Race HUD(Clone)/" + path) return n.rect;
        // ASSERT_TRUE cannot be used in a lambda that returns a value, so a missing path is
        // recorded here and an empty rectangle lets the remaining pairs run.
        ADD_FAILURE() << path;
        return UiRect{};
    };
    const std::vector<std::string> readouts = {"Race Panel/Position Backdrop", "Race Panel/Times Backdrop", "Race Panel/Minimap Frame",
                                               "Race Panel/Standings", "Race Panel/Dashboard", "Race Panel/Pause Button"};
    // Starting j at i + 1 compares each pair once: six readouts give 15 pairs.
    for (std::size_t i = 0; i < readouts.size(); ++i)
        for (std::size_t j = i + 1; j < readouts.size(); ++j) {
            const UiRect a = rectOf(readouts[i]), b = rectOf(readouts[j]);
            // Two upright rectangles are apart when one ends before the other starts on either
            // axis. Touching counts as apart: one spanning x 0 to 100 passes beside one starting
            // at 100.
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << readouts[i] << " overlaps " << readouts[j];
        }
}

TEST_F(RaceHudLayout, PauseAndEndPanelButtonsCallTheHudsActions) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Pause Panel/Resume Button", "PauseResume"}, {"Pause Panel/Restart Button", "Restart"},
        {"Pause Panel/Exit Button", "Exit"},          {"Race Panel/Pause Button", "PauseResume"},
        {"Fail Race Panel/Restart Button", "Restart"}, {"Race Complete Panel/Box/Exit Button", "Exit"}};
    const auto nodes = ui::UiLayout::Build(world, {1280, 720});
    for (auto& [path, method] : expected) {
        SCOPED_TRACE(path);
        GameObject* o = Panel(path);
        auto* button = o->GetComponent<ui::Button>();
        ASSERT_TRUE(button);
        // Exactly one call, so a press cannot run a second action and index 0 below exists.
        ASSERT_EQ(button->onClick.calls.size(), 1u);
        EXPECT_EQ(button->onClick.calls[0].method, method);
        EXPECT_EQ(button->onClick.calls[0].target.get(), root); // into the copy, not the template
        // Pressable where it is drawn: its label does not swallow the press.
        const UiRect r = o->GetComponent<ui::RectTransform>()->screenRect();
        // The hit may be the button's label, so the handler found for it is compared, not the hit
        // itself. Every panel is active here, so nothing from another panel may take the press at
        // this point either.
        const ui::UiNode* hit = ui::PointerRouter::Hit(nodes, {r.x + r.width / 2, r.y + r.height / 2});
        ASSERT_TRUE(hit);
        EXPECT_EQ(ui::PointerRouter::HandlerFor(hit->object), o);
    }
}

TEST_F(RaceHudLayout, TheCurtainStartsClearAndLetsPressesThrough) {
    auto* curtain = Panel("Screen Fade")->GetComponent<ui::Image>();
    EXPECT_EQ(curtain->color.w, 0.0f);
    EXPECT_EQ(curtain->fillAmount, 1.0f);
    // Zero alpha only makes the image invisible; this flag is what keeps it from taking presses
    // meant for the buttons.
    EXPECT_FALSE(curtain->raycastTarget);
}

} // namespace
