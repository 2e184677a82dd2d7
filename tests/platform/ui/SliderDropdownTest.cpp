/*
 * Operates a Slider and a Dropdown with router presses and checks both the value they end up with
 * and the change events they send. Listeners collect the new values in a list, so a missing event,
 * an extra one or one without a real change is noticed. Positions are pixels from the top left,
 * and the expected values follow from the control's rectangle.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace uitest {
namespace {

class Controls : public ::testing::Test {
protected:
    UiTestScene s;
    PointerRouter router;
};

// Track from x 100 to 300 at the top of the screen.
TEST_F(Controls, SliderDragsClampToItsRangeAndRoundToWholeNumbers) {
    GameObject& o = s.Box("Volume", {0, 0}, {100, 0}, {200, 20});
    // The handle is not a raycast target, so it cannot take a press meant for the slider beneath
    // it.
    GameObject& handle = s.Box("Handle", {0, 0.5f}, {0, 0}, {10, 20}, &o, false);
    auto& slider = o.AddComponent<Slider>();
    slider.minValue = 0;
    slider.maxValue = 10;
    slider.handleRect = handle.GetComponent<RectTransform>();
    std::vector<float> changes;
    slider.onValueChanged.AddListener([&](float v) { changes.push_back(v); });
    const auto& nodes = s.Layout();

    router.Down(0, {150, 10}, nodes);
    // The press alone sets the value: (150 - 100) / 200 is a quarter of the track, and a quarter
    // of 0 to 10 is 2.5.
    EXPECT_FLOAT_EQ(slider.value, 2.5f);
    router.Move(0, {500, 10}, nodes); // dragged past the end
    EXPECT_FLOAT_EQ(slider.value, 10.0f);
    // The handle is placed by its anchor, which runs from 0 to 1 along the track whatever the
    // value range is.
    EXPECT_FLOAT_EQ(handle.GetComponent<RectTransform>()->anchorMin.x, 1.0f);
    router.Move(0, {-50, 10}, nodes);
    EXPECT_FLOAT_EQ(slider.value, 0.0f);
    router.Up(0, {-50, 10}, nodes);
    // Releasing the pointer adds no event of its own.
    EXPECT_EQ(changes, (std::vector<float>{2.5f, 10.0f, 0.0f}));

    slider.wholeNumbers = true;
    changes.clear();
    router.Down(0, {157, 10}, nodes); // 2.85
    router.Move(0, {158, 10}, nodes); // 2.9: still 3, no second change
    router.Up(0, {158, 10}, nodes);
    EXPECT_FLOAT_EQ(slider.value, 3.0f);
    EXPECT_EQ(changes, (std::vector<float>{3.0f}));
    slider.interactable = false;
    // This position would give 9.5, far from the current 3, so a slider that still reacted would
    // be noticed.
    router.Down(0, {290, 10}, nodes);
    router.Up(0, {290, 10}, nodes);
    EXPECT_FLOAT_EQ(slider.value, 3.0f);
}

TEST_F(Controls, SliderValuesSetInCodeAreConstrainedToo) {
    GameObject& o = s.Box("Laps", {0, 0}, {0, 0}, {100, 20});
    auto& slider = o.AddComponent<Slider>();
    slider.minValue = 1;
    slider.maxValue = 5;
    slider.wholeNumbers = true;
    slider.SetValue(2.5f); // halves to even
    EXPECT_FLOAT_EQ(slider.value, 2.0f);
    slider.SetValue(99);
    EXPECT_FLOAT_EQ(slider.value, 5.0f);
    // Measured from minValue: (5 - 1) / (5 - 1) is 1.
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 1.0f);
}

TEST_F(Controls, DropdownOpensChoosesAnItemAndClosesOnAPressElsewhere) {
    GameObject& o = s.Box("Quality", {0, 0}, {100, 100}, {200, 40});
    GameObject& caption = s.world.CreateGameObject("Caption", &o.transform());
    auto& dropdown = o.AddComponent<Dropdown>();
    dropdown.options = {"Low", "Medium", "High"};
    dropdown.itemHeight = 30;
    dropdown.captionText = &caption.AddComponent<Text>();
    // Writes the current option into the caption. The value is still 0 here, so "Low" appears.
    dropdown.RefreshShownValue();
    EXPECT_EQ(caption.GetComponent<Text>()->text, "Low");
    std::vector<int> changes;
    dropdown.onValueChanged.AddListener([&](int v) { changes.push_back(v); });
    auto tap = [&](Vector2 p) {
        // The layout is taken anew for each call, because opening or closing the list changes
        // which nodes there are to hit.
        router.Down(0, p, s.Layout());
        router.Up(0, p, s.Layout());
    };

    tap({150, 120});
    ASSERT_TRUE(dropdown.expanded());
    // The list hangs under the control, one row per option, drawn over everything.
    s.Layout();
    ASSERT_EQ(s.nodes.size(), 3u + 4u);
    EXPECT_EQ(s.nodes.back().item, 2);
    // The control ends at 100 + 40 = 140 and rows are 30 high, so the third row starts two rows
    // lower, at 200.
    EXPECT_FLOAT_EQ(s.nodes.back().rect.y, 140 + 60);
    // 185 lies between 170 and 200, which is the row with index 1.
    tap({150, 140 + 45}); // the second row
    EXPECT_FALSE(dropdown.expanded());
    EXPECT_EQ(dropdown.value, 1);
    EXPECT_EQ(caption.GetComponent<Text>()->text, "Medium");

    tap({150, 120});
    tap({900, 600}); // elsewhere: closes, chooses nothing
    EXPECT_FALSE(dropdown.expanded());
    // Back to "Low" is a change; choosing it again is not.
    for (int i = 0; i < 2; ++i) {
        tap({150, 120});
        tap({150, 140 + 15});
    }
    // The 1 is "Medium" and the 0 is the first return to "Low". Neither the press elsewhere nor
    // the repeated choice adds an entry.
    EXPECT_EQ(changes, (std::vector<int>{1, 0}));
}

} // namespace
} // namespace uitest
