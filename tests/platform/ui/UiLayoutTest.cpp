/*
 * Checks how anchors, pivots and sizes in reference units become rectangles in window pixels. Each
 * layout test builds a small tree with UiTestScene, runs Layout for a given window, and only then
 * reads screenRect or the returned nodes, since both are results of that pass. A table covers
 * placement of a single box at several window sizes; the other tests cover the canvas scale by
 * itself, nesting, drawing order and inactive objects.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestScene.h"

namespace uitest {
namespace {

// Position and size are in units of the 1280x720 reference, while expected is in window pixels, so
// the two agree only where the scale is 1.
struct LayoutCase {
    const char* name;
    Vector2 screen;
    Vector2 anchorMin, anchorMax, pivot, position, size;
    UiRect expected; // window pixels from the top left
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

// Scale at 1920x1080 is 1.5; at 800x600 it is sqrt(0.625 * 0.8333) = 0.72169 (half width, half
// height matching, blended geometrically).
constexpr float k800 = 0.7216878f;

// The pivot lands on the anchor plus the scaled position, and the size runs from there.
// BottomRightCornerPivotOnTheCorner: the pivot is at 1280 - 24 = 1256 and the box is 250 wide, so
// x is 1006. Where the anchors are apart, size is added to the span between them:
// StretchInsetByTen is 1280 - 20 = 1260 wide, and its centred pivot leaves 10 on each side. At
// 1080p offsets and sizes grow by 1.5, so 24 becomes 36 and 250 becomes 375. In the 800x600
// corner, 274 is 24 + 250.
const LayoutCase kCases[] = {
    {"TopLeftCorner", {1280, 720}, {0, 0}, {0, 0}, {0, 0}, {16, 16}, {300, 100}, {16, 16, 300, 100}},
    {"BottomRightCornerPivotOnTheCorner", {1280, 720}, {1, 1}, {1, 1}, {1, 1}, {-24, -24}, {250, 250}, {1006, 446, 250, 250}},
    {"CentredPivotMiddle", {1280, 720}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -70}, {700, 220}, {290, 180, 700, 220}},
    {"TopCentrePivotAtTop", {1280, 720}, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 96}, {820, 50}, {230, 96, 820, 50}},
    {"StretchInsetByTen", {1280, 720}, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 10, 1260, 700}},
    {"StretchAcrossAtTheTop", {1280, 720}, {0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {-40, 30}, {20, 40, 1240, 30}},
    {"StretchDownTheRightEdge", {1280, 720}, {1, 0}, {1, 1}, {1, 0.5f}, {-8, 0}, {60, -100}, {1212, 50, 60, 620}},
    {"CornerAt1080p", {1920, 1080}, {1, 1}, {1, 1}, {1, 1}, {-24, -24}, {250, 250}, {1920 - 36 - 375, 1080 - 36 - 375, 375, 375}},
    {"CentreAt1080p", {1920, 1080}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -70}, {700, 220}, {435, 270, 1050, 330}},
    {"StretchAt1080pKeepsEdgesInPixelsOfTheScale", {1920, 1080}, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {15, 15, 1890, 1050}},
    {"TopLeftAt800x600", {800, 600}, {0, 0}, {0, 0}, {0, 0}, {16, 16}, {300, 100}, {16 * k800, 16 * k800, 300 * k800, 100 * k800}},
    {"BottomRightAt800x600", {800, 600}, {1, 1}, {1, 1}, {1, 1}, {-24, -24}, {250, 250},
     {800 - 274 * k800, 600 - 274 * k800, 250 * k800, 250 * k800}},
};

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, PlaceTheObjectWhereItsAnchorsPivotAndSizeSay) {
    const LayoutCase& c = GetParam();
    UiTestScene s;
    // The anchor, position and size given here are placeholders; the case's own values replace
    // them before the layout runs.
    GameObject& box = s.Box("Box", {0, 0}, {0, 0}, {0, 0});
    auto* rt = box.GetComponent<RectTransform>();
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.position;
    rt->sizeDelta = c.size;
    s.Layout(c.screen);
    const UiRect r = rt->screenRect();
    EXPECT_NEAR(r.x, c.expected.x, 0.01f);
    EXPECT_NEAR(r.y, c.expected.y, 0.01f);
    EXPECT_NEAR(r.width, c.expected.width, 0.01f);
    EXPECT_NEAR(r.height, c.expected.height, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(UiLayout, Layouts, ::testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });

// A 640x720 window has half the reference width and its full height, so a match of 0 gives 0.5 and
// a match of 1 gives 1. Expand takes the smaller ratio: 2560x1080 has ratios 2 and 1.5 and gives
// 1.5. With screen scaling off, scaleFactor is used as it stands, whatever the window. The steps
// share one canvas, so each one builds on the settings before it.
TEST(UiLayout, CanvasScaleFollowsTheWidthTheHeightOrABlend) {
    Canvas c;
    EXPECT_FLOAT_EQ(c.ScaleFor({1280, 720}), 1.0f);
    EXPECT_FLOAT_EQ(c.ScaleFor({2560, 1440}), 2.0f);
    c.matchWidthOrHeight = 0;
    EXPECT_FLOAT_EQ(c.ScaleFor({640, 720}), 0.5f);
    c.matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(c.ScaleFor({640, 720}), 1.0f);
    // Expand keeps the whole reference layout on screen, whatever the window's shape.
    c.screenMatchMode = ScreenMatchMode::Expand;
    EXPECT_FLOAT_EQ(c.ScaleFor({2560, 1080}), 1.5f);
    EXPECT_FLOAT_EQ(c.ScaleFor({800, 600}), 0.625f);
    c.scaleWithScreenSize = false;
    c.scaleFactor = 1.25f;
    EXPECT_FLOAT_EQ(c.ScaleFor({3840, 2160}), 1.25f);
    // A degenerate window or reference never gives a zero or NaN scale.
    c.scaleWithScreenSize = true;
    EXPECT_FLOAT_EQ(c.ScaleFor({0, 0}), 1.0f);
}

// The scale is 1.5, so the panel's right edge is 16 * 1.5 = 24 from the window's and its width is
// 300. Inner's offset of 10 becomes 15 and its width of 50 becomes 75. Hidden yields no node,
// while its active parent Group still does.
TEST(UiLayout, ChildrenSitInTheirParentsRectAndDrawInHierarchyOrder) {
    UiTestScene s;
    GameObject& panel = s.Box("Panel", {1, 0}, {-16, 16}, {200, 100});
    panel.GetComponent<RectTransform>()->pivot = {1, 0};
    GameObject& inner = s.Box("Inner", {0, 0}, {10, 10}, {50, 20}, &panel);
    // An object without a rect of its own takes its parent's.
    GameObject& group = s.world.CreateGameObject("Group", &panel.transform());
    GameObject& hidden = s.Box("Hidden", {0, 0}, {0, 0}, {10, 10}, &group);
    hidden.SetActive(false);
    GameObject& late = s.Box("Late", {0.5f, 0.5f}, {0, 0}, {10, 10});
    const auto& nodes = s.Layout({1920, 1080});

    std::vector<std::string> order;
    for (const UiNode& n : nodes) order.push_back(n.object->name);
    EXPECT_EQ(order, (std::vector<std::string>{"Canvas", "Panel", "Inner", "Group", "Late"}));
    const UiRect p = panel.GetComponent<RectTransform>()->screenRect();
    EXPECT_FLOAT_EQ(p.x, 1920 - 24 - 300);
    const UiRect i = inner.GetComponent<RectTransform>()->screenRect();
    EXPECT_FLOAT_EQ(i.x, p.x + 15);
    EXPECT_FLOAT_EQ(i.y, p.y + 15);
    EXPECT_FLOAT_EQ(i.width, 75);
    // Node 3 is Group, which has no RectTransform to ask, so its rect is read from the node list.
    EXPECT_FLOAT_EQ(nodes[3].rect.width, p.width);
    (void)late;
}

// Top has a higher sorting order than the scene's own canvas and so comes after it, drawn above.
// An inactive canvas gives no node at all, not even an empty one.
TEST(UiLayout, CanvasesDrawBySortingOrderAndInactiveOnesNotAtAll) {
    UiTestScene s;
    GameObject& top = s.world.CreateGameObject("Top");
    top.AddComponent<Canvas>().sortingOrder = 5;
    GameObject& off = s.world.CreateGameObject("Off");
    off.AddComponent<Canvas>();
    off.SetActive(false);
    const auto& nodes = s.Layout();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].object->name, "Canvas");
    EXPECT_EQ(nodes[1].object->name, "Top");
}

} // namespace
} // namespace uitest
