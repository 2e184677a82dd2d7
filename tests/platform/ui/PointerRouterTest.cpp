/*
 * Sends presses, moves, releases and hovers through a PointerRouter and checks which objects hear
 * of them. The router works on the node list that the scene's Layout returns, so a test lays out
 * again when the scene has changed. Probe components write what reaches them to one shared log,
 * which shows both the receiver and the order. The last test runs the longer way, from scripted
 * mouse state through the UiModule and World frames to a button's click.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiModule.h"

namespace uitest {
namespace {

// Writes every event it takes as "name.Event".
struct Probe : Component, PointerHandler {
    // Static, so events of different objects form one sequence. SetUp clears it for each test.
    static inline std::vector<std::string> log;
    void Note(const char* e) { log.push_back(gameObject().name + "." + e); }
    void OnPointerDown(const PointerEvent&) override { Note("Down"); }
    void OnPointerUp(const PointerEvent&) override { Note("Up"); }
    void OnPointerClick(const PointerEvent&) override { Note("Click"); }
    void OnPointerEnter(const PointerEvent&) override { Note("Enter"); }
    void OnPointerExit(const PointerEvent&) override { Note("Exit"); }
    void OnDrag(const PointerEvent& e) override {
        Note("Drag");
        // Kept as a copy so that a test can look at the drag after the router call has returned.
        lastDrag = e;
    }
    PointerEvent lastDrag;
};

class Pointers : public ::testing::Test {
protected:
    void SetUp() override { Probe::log.clear(); }
    // Press at `down` and release at `up` (pixels from the top left).
    void Tap(Vector2 down, Vector2 up) {
        // Both calls use pointer 0 and a layout of their own, so changes made since the last tap
        // are taken into account.
        router.Down(0, down, s.Layout());
        router.Up(0, up, s.Layout());
    }
    UiTestScene s;
    PointerRouter router;
};

TEST_F(Pointers, TheTopmostRaycastTargetTakesThePressAndInactiveOrDeafOnesAreSkipped) {
    GameObject& back = s.Box("Back", {0, 0}, {0, 0}, {200, 200});
    back.AddComponent<Probe>();
    GameObject& front = s.Box("Front", {0, 0}, {50, 50}, {100, 100});
    front.AddComponent<Probe>();
    // The final false keeps the box from being a raycast target. Its Probe must stay silent
    // although the box is drawn above Front.
    GameObject& deaf = s.Box("Deaf", {0, 0}, {60, 60}, {20, 20}, nullptr, false);
    deaf.AddComponent<Probe>();
    GameObject& off = s.Box("Off", {0, 0}, {70, 70}, {20, 20});
    off.AddComponent<Probe>();
    off.SetActive(false);
    // A text over it all is not a target unless it says so.
    GameObject& label = s.Box("Label", {0, 0}, {0, 0}, {200, 200}, nullptr, false);
    label.AddComponent<Text>();

    Tap({75, 75}, {75, 75}); // under Deaf and the inactive Off: Front is the top target
    // This point is outside Front, which begins at 50, so only Back and the label cover it, and
    // the label does not take pointers.
    Tap({10, 10}, {10, 10});
    EXPECT_EQ(Probe::log, (std::vector<std::string>{"Front.Down", "Front.Up", "Front.Click", "Back.Down", "Back.Up", "Back.Click"}));
    // A disabled image stops being a target too.
    front.GetComponent<Image>()->SetEnabled(false);
    Probe::log.clear();
    Tap({75, 75}, {75, 75});
    // Front still has its Probe, but without an enabled image it can no longer be hit, and the
    // press falls through to Back.
    EXPECT_EQ(Probe::log.front(), "Back.Down");
}

TEST_F(Pointers, AClickNeedsTheReleaseOverTheObjectThatTookThePress) {
    GameObject& a = s.Box("A", {0, 0}, {0, 0}, {100, 100});
    a.AddComponent<Probe>();
    GameObject& b = s.Box("B", {0, 0}, {200, 0}, {100, 100});
    b.AddComponent<Probe>();
    Tap({50, 50}, {250, 50});
    // The release goes to A, which took the press, and not to B under the pointer. A gets no
    // click, because the release was not over it.
    EXPECT_EQ(Probe::log, (std::vector<std::string>{"A.Down", "A.Up"}));
}

TEST_F(Pointers, AnEventGoesToTheNearestHandlerAboveTheTarget) {
    GameObject& row = s.Box("Row", {0, 0}, {0, 0}, {300, 40});
    row.AddComponent<Probe>();
    // Cell covers the tapped point and has no handler of its own, so the events have to climb to
    // Row.
    GameObject& cell = s.Box("Cell", {0, 0}, {10, 5}, {100, 30}, &row);
    (void)cell;
    Tap({20, 20}, {20, 20});
    EXPECT_EQ(Probe::log, (std::vector<std::string>{"Row.Down", "Row.Up", "Row.Click"}));
}

TEST_F(Pointers, DragsFollowThePressAndEachFingerIsItsOwn) {
    GameObject& left = s.Box("Left", {0, 0}, {0, 0}, {100, 100});
    Probe& probe = left.AddComponent<Probe>();
    GameObject& right = s.Box("Right", {0, 0}, {500, 0}, {100, 100});
    right.AddComponent<Probe>();
    // Nothing moves during this test, so one layout serves all the calls.
    const auto& nodes = s.Layout();
    router.Down(0, {50, 50}, nodes);
    router.Down(1, {550, 50}, nodes);
    router.Move(0, {300, 60}, nodes); // dragged off its object: still its drag
    // The drag runs from (50, 50) to (300, 60), which makes a delta of (250, 10).
    EXPECT_EQ(probe.lastDrag.delta, Vector2(250, 10));
    // The event carries the rectangle of the pressed object, although the pointer has left it.
    EXPECT_EQ(probe.lastDrag.rect.width, 100);
    // Finger 1 is released over its own object and clicks while finger 0 is still dragging. Finger
    // 0 then ends away from Left and gets only its Up.
    router.Up(1, {550, 50}, nodes);
    router.Up(0, {300, 60}, nodes);
    EXPECT_EQ(Probe::log,
              (std::vector<std::string>{"Left.Down", "Right.Down", "Left.Drag", "Right.Up", "Right.Click", "Left.Up"}));
}

TEST_F(Pointers, HoverEntersAndExits) {
    GameObject& a = s.Box("A", {0, 0}, {0, 0}, {100, 100});
    a.AddComponent<Probe>();
    const auto& nodes = s.Layout();
    router.Hover({50, 50}, nodes);
    // Moving within the same object is no new Enter, so this call adds nothing to the log.
    router.Hover({60, 60}, nodes);
    router.Hover({500, 500}, nodes);
    EXPECT_EQ(Probe::log, (std::vector<std::string>{"A.Enter", "A.Exit"}));
}

TEST_F(Pointers, AButtonClicksOnPressAndReleaseInsideAndNotWhenSwitchedOff) {
    GameObject& o = s.Box("Button", {0.5f, 0.5f}, {0, 0}, {200, 60});
    auto& button = o.AddComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    router.Down(0, {640, 360}, s.Layout());
    EXPECT_TRUE(button.pressed());
    EXPECT_EQ(button.TintFor(*o.GetComponent<Image>()), button.pressedColor);
    // Ten pixels away from the press but still on the button, so it counts as a click.
    router.Up(0, {650, 370}, s.Layout());
    EXPECT_EQ(clicks, 1);
    // Pressed on the button and released far outside: the count stays at 1.
    Tap({640, 360}, {10, 10});
    EXPECT_EQ(clicks, 1);
    button.interactable = false;
    // Press and release both land on the button, yet interactable being false keeps the count
    // unchanged.
    Tap({640, 360}, {640, 360});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.TintFor(*o.GetComponent<Image>()), button.disabledColor);
}

// The whole path a player's mouse takes: device state, the module's layout before Update, and
// the window's bottom-up pixels turned into the UI's top-down ones.
TEST_F(Pointers, TheModuleTurnsTheMouseIntoClicksBeforeTheFramesUpdate) {
    // The height is needed to flip the mouse position: 40 up from the bottom of 720 is 680 from
    // the top, near the button at the bottom edge. Without the flip, the press would land at 40
    // from the top and miss.
    Screen::SetSize(1280, 720);
    s.world.AddModule(std::make_unique<UiModule>());
    GameObject& o = s.Box("Button", {0, 1}, {20, -20}, {100, 50}); // bottom left corner
    int clicks = 0;
    o.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
    Input::SetScriptedMousePosition({60, 40}); // 40 px above the bottom edge
    Input::SetScriptedMouseButton(0, true);
    // The first frame sees the press and the second the release. The third has no new input and
    // must not click again.
    s.world.Frame(1.0 / 60);
    Input::SetScriptedMouseButton(0, false);
    s.world.Frame(1.0 / 60);
    s.world.Frame(1.0 / 60);
    EXPECT_EQ(clicks, 1);
    // Scripted input is shared static state and would otherwise reach later tests.
    Input::ClearScripted();
}

} // namespace
} // namespace uitest
