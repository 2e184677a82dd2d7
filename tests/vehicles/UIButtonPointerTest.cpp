// The on-screen driving buttons take fingers (and the mouse) through the UI's pointer events.
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiLayout.h"
#include "vehicles/UIButton.h"

namespace {

using namespace engine;

TEST(UIButtonPointer, TwoFingersHoldTwoButtonsAndALiftReleasesOnlyItsOwn) {
    World world;
    GameObject& canvas = world.CreateGameObject("Controls");
    canvas.AddComponent<ui::Canvas>();
    // Anchored to the top left corner: a pedal at x 20 spans 20 to 140 and, on a 720 high screen,
    // 580 to 700 counted from the bottom.
    auto pedal = [&](const std::string& name, float x) -> Tolvex::UIButton& {
        GameObject& o = world.CreateGameObject(name, &canvas.transform());
        auto& rt = o.AddComponent<ui::RectTransform>();
        rt.SetAnchor({0, 1});
        rt.anchoredPosition = {x, -20};
        rt.sizeDelta = {120, 120};
        o.AddComponent<ui::Image>();
        return o.AddComponent<Tolvex::UIButton>();
    };
    Tolvex::UIButton& left = pedal("Steer Left", 20);
    Tolvex::UIButton& gas = pedal("Accelerate", 1000);
    int clicks = 0;
    gas.onClick = [&] { ++clicks; };
    // Built once, after both pedals exist; nothing moves later, so every pointer call can use the
    // same nodes.
    const auto nodes = ui::UiLayout::Build(world, {1280, 720});
    ui::PointerRouter router;
    // Each press lands mid-pedal: 80 is the middle of 20 to 140, and 1060 that of 1000 to 1120.
    router.Down(0, {80, 640}, nodes);
    router.Down(1, {1060, 640}, nodes);
    EXPECT_TRUE(left.buttonPressed);
    EXPECT_TRUE(gas.buttonPressed);
    router.Move(1, {700, 500}, nodes); // the thumb slides off the pedal: still held
    EXPECT_TRUE(gas.buttonPressed);
    router.Up(0, {80, 640}, nodes);
    EXPECT_FALSE(left.buttonPressed);
    EXPECT_TRUE(gas.buttonPressed);
    // Lifted away from the pedal, yet it releases the gas and counts as a click: the router goes
    // by the finger's number, not its position.
    router.Up(1, {700, 500}, nodes);
    EXPECT_FALSE(gas.buttonPressed);
    EXPECT_EQ(clicks, 1);
}

} // namespace
