/*
 * Feeds keys, axes, pads, mouse and fingers into the input state, runs whole world frames, and
 * checks what game code then reads through the static Input calls. Input arrives by two routes:
 * the scripted setters, and the device entry points on Input::state(). Both take effect when a
 * frame runs, so a test feeds first, steps a frame, then reads. The state is reached through
 * statics and not owned by the fixture. The tests rely on a new World starting it afresh, which
 * one test checks directly.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"

using namespace engine;

namespace {

// Glide expectations are counted in these steps: 12 frames make 0.2 s, and one frame at 3 units
// per second moves an axis by 0.05.
constexpr double kFrame = 1.0 / 60.0;

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        InputModule::Options options;
        // The glide rates, dead zone and axis names expected below come from this asset, so
        // editing it can change the results here.
        options.axesFile = std::string(TOLVEX_ASSETS_DIR) + "/input/axes.json";
        module = &world.AddModule(std::make_unique<InputModule>(options));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
    World world;
    // Borrowed: the owning pointer is handed to the world in SetUp.
    InputModule* module = nullptr;
};

} // namespace

TEST_F(InputTest, KeyEdgesLastOneFrame) {
    struct Step {
        bool press;
        bool held, down, up;
    };
    // Each row is one frame. The second row sets the key down again, which must not count as a new
    // press.
    const Step steps[] = {
        {true, true, true, false},   // pressed
        {true, true, false, false},  // still held: no second edge
        {false, false, false, true}, // released
        {false, false, false, false},
    };
    for (const Step& s : steps) {
        Input::SetScriptedKey(KeyCode::V, s.press);
        Frames(1);
        EXPECT_EQ(Input::GetKey(KeyCode::V), s.held);
        EXPECT_EQ(Input::GetKeyDown(KeyCode::V), s.down);
        EXPECT_EQ(Input::GetKeyUp(KeyCode::V), s.up);
        // Follows the edge and not the hold, so it is false in the second row although the key is
        // down.
        EXPECT_EQ(Input::anyKeyDown(), s.down);
    }
}

TEST_F(InputTest, TapInsideOneFrameStillShowsBothEdges) {
    // Both events land before the frame runs. The key is up again by then, so comparing held
    // states between frames would miss the tap.
    Input::state().DeviceKey(KeyCode::Return, true);
    Input::state().DeviceKey(KeyCode::Return, false);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Return));
    EXPECT_FALSE(Input::GetKey(KeyCode::Return));
    Frames(1);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
}

TEST_F(InputTest, KeyAxisGlidesWithSensitivityAndGravityAndSnapsThroughZero) {
    Input::SetScriptedKey(KeyCode::RightArrow, true);
    Frames(12); // 0.2 s at 3 units per second
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.6f, 1e-4f);
    // The raw reading skips the glide and goes straight to the key's full value.
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    // Another 0.5 s would add 1.5 to 0.6, so an exact 1 shows that the glide is clamped.
    Frames(30);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);

    Input::SetScriptedKey(KeyCode::RightArrow, false);
    Frames(6); // gravity 3: 1 -> 0.7
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.7f, 1e-4f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);

    // Reversing snaps to 0 first, then glides towards -1.
    Input::SetScriptedKey(KeyCode::A, true);
    // One frame from the snapped 0 gives -0.05; gliding down from 0.7 without the snap would give
    // 0.65.
    Frames(1);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.05f, 1e-4f);
}

TEST_F(InputTest, BrakeAxisIsNegativeVertical) {
    Input::SetScriptedKey(KeyCode::DownArrow, true);
    Frames(60);
    EXPECT_EQ(Input::GetAxis("Vertical"), -1.0f);
}

TEST_F(InputTest, GamepadDeadZoneRestsAtZeroAndRescalesBeyondIt) {
    InputState& s = Input::state();
    s.PadConnected(7);
    struct Case {
        float stick;
        float expected;
    };
    // The figures fit a dead zone of 0.19 with the remainder stretched to the full range: (0.595 -
    // 0.19) / (1 - 0.19) = 0.5. The sign is kept.
    for (Case c : {Case{0.0f, 0.0f}, Case{0.1f, 0.0f}, Case{-0.19f, 0.0f}, Case{0.595f, 0.5f}, Case{-1.0f, -1.0f}}) {
        s.PadAxisValue(7, PadAxis::LeftX, c.stick);
        Frames(1);
        EXPECT_NEAR(Input::GetAxis("LeftAnalogHorizontal"), c.expected, 1e-5f) << c.stick;
        // The stick also feeds the axis that the arrow keys drive, and with no key held its value
        // comes through without a glide.
        EXPECT_NEAR(Input::GetAxis("Horizontal"), c.expected, 1e-5f) << c.stick;
    }
    // Stick up reads as positive Vertical (the device reports it negative).
    s.PadAxisValue(7, PadAxis::LeftY, -1.0f);
    Frames(1);
    EXPECT_EQ(Input::GetAxis("Vertical"), 1.0f);
    // The first 7 is the pad's id, the second the button's index, which is also read as
    // JoystickButton7.
    s.PadButton(7, 7, true);
    Frames(1);
    EXPECT_TRUE(Input::GetButtonDown("Start"));
    EXPECT_TRUE(Input::GetKey(KeyCode::JoystickButton7));
    // A pad unplugged with a button held lets go of it.
    s.PadDisconnected(7);
    Frames(1);
    EXPECT_TRUE(Input::GetButtonUp("Start"));
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

TEST_F(InputTest, UnknownAxisReadsZeroWithOneError) {
    LogCapture log;
    EXPECT_EQ(Input::GetAxis("Throttle"), 0.0f);
    EXPECT_FALSE(Input::GetButton("Throttle"));
    // Two look-ups, one as an axis and one as a button, share a single report for the name.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_NE(log.lines()[0].text.find("\"Throttle\""), std::string::npos);
}

TEST_F(InputTest, ScriptedAxisWinsWhenLarger) {
    // Negative on purpose: -0.4 would lose a signed comparison with the resting 0, so size is what
    // counts.
    Input::SetScriptedAxis("Horizontal", -0.4f);
    Frames(1);
    EXPECT_EQ(Input::GetAxis("Horizontal"), -0.4f);
    Input::ClearScriptedAxis("Horizontal");
    Frames(1);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

TEST_F(InputTest, MouseButtonIsATouchThroughItsPhases) {
    Input::SetScriptedMousePosition({100, 50});
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);

    Input::SetScriptedMouseButton(0, true);
    Frames(1);
    // Stops the test here if there is no touch, since the next lines index into the list.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));

    Input::SetScriptedMousePosition({110, 50});
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 0));
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    Input::SetScriptedMouseButton(0, false);
    Frames(1);
    // A released touch stays listed for one more frame as Ended, so readers can see it finish.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::mousePosition(), Vector3(110, 50, 0));
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TiltIsZeroUntilSimulated) {
    Frames(1);
    EXPECT_EQ(Input::acceleration(), Vector3(0));
    Input::SetScriptedKey(KeyCode::L, true);
    Frames(15); // 0.25 s at 2 per second
    EXPECT_NEAR(Input::acceleration().x, 0.5f, 1e-4f);
}

TEST_F(InputTest, EveryNameTheGameReadsIsDeclared) {
    // An undeclared name logs an error when read, so the values can be ignored and an empty error
    // count proves the names are declared.
    LogCapture log;
    for (const char* name : {"Vertical", "Horizontal", "Jump", "Mouse X", "Mouse Y", "RT", "LT", "LeftAnalogHorizontal",
                             "LeftAnalogVertical", "Triggers", "RightAnalogHorizontal", "RightAnalogVertical"})
        Input::GetAxis(name);
    for (const char* name : {"A", "B", "Y", "Start", "Back", "LB", "RB", "RightAnalogueClick"}) Input::GetButton(name);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(InputWithoutModule, StateFollowsTheWorldsFramesAndResetsForANewWorld) {
    {
        World world;
        // Never released, so the key reading up in the second world can only come from the reset.
        Input::SetScriptedKey(KeyCode::Space, true);
        world.Frame(kFrame);
        EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    }
    World next;
    next.Frame(kFrame);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

TEST_F(InputTest, FingersTakeTheLowestFreeIdAndEndOnce) {
    InputState& s = Input::state();
    s.DeviceFinger(101, {10, 10}, true);
    s.DeviceFinger(202, {20, 20}, true);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    // The lifting event carries its own position, which the ended touch reports.
    s.DeviceFinger(101, {12, 10}, false);
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(12, 10));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
    // Finger 101 has left the list, so 202 moves to index 0 but keeps id 1, and the new finger
    // sits at index 1 with id 0. Index and id are not interchangeable.
    s.DeviceFinger(303, {30, 30}, true);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0); // the freed id comes back
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
}

// Look-ups remember the string they were asked with: one binding string renamed in place must
// answer for its new axis, and for its old one once renamed back.
TEST_F(InputTest, ABindingStringRenamedInPlaceAnswersForItsNewAxis) {
    Input::SetScriptedKey(KeyCode::RightArrow, true);
    Frames(1);
    std::string binding = "Horizontal";
    EXPECT_EQ(Input::GetAxisRaw(binding), 1.0f);
    // This is still the same string object, so a look-up matched by address alone would go on
    // answering 1 for Horizontal.
    binding = "Vertical";
    EXPECT_EQ(Input::GetAxisRaw(binding), 0.0f);
    Input::SetScriptedKey(KeyCode::UpArrow, true);
    Input::SetScriptedKey(KeyCode::RightArrow, false);
    Frames(1);
    EXPECT_EQ(Input::GetAxisRaw(binding), 1.0f);
    binding = "Horizontal";
    EXPECT_EQ(Input::GetAxisRaw(binding), 0.0f);
    Input::SetScriptedKey(KeyCode::UpArrow, false);
}

// Readers skip every look-up while the input is quiet, so quiet must never hide a value.
TEST_F(InputTest, QuietOnlyWhileEveryKeyIsUpAndEveryAxisReadsZero) {
    const char* axes[] = {"Vertical", "Horizontal", "Jump", "Mouse X", "Mouse Y", "RT", "LT", "LeftAnalogHorizontal",
                          "LeftAnalogVertical", "Triggers", "RightAnalogHorizontal", "RightAnalogVertical"};
    auto quietHoldsTrue = [&] {
        // Not being quiet promises nothing, so only a claim of quiet is checked.
        if (!Input::quiet()) return;
        // Compares bits because -0.0f equals 0.0f yet has its sign bit set; a quiet axis must read
        // plain positive zero.
        for (const char* name : axes) EXPECT_EQ(std::bit_cast<std::uint32_t>(Input::GetAxis(name)), 0u) << name;
        EXPECT_FALSE(Input::anyKey());
        EXPECT_FALSE(Input::anyKeyDown());
    };
    Frames(1);
    EXPECT_TRUE(Input::quiet());
    quietHoldsTrue();

    InputState& s = Input::state();
    struct Case {
        const char* what;
        std::function<void()> disturb, calm;
        int framesToCalm; // frames after `calm` until quiet again, at most
    };
    // The rows run in order on one world, so each must undo its own disturbance. Plugging in a pad
    // ends quiet even with nothing pressed, and a mouse move has nothing to undo because it lasts
    // one frame.
    const Case cases[] = {
        {"key held and gliding back", [] { Input::SetScriptedKey(KeyCode::RightArrow, true); },
         [] { Input::SetScriptedKey(KeyCode::RightArrow, false); }, 12},
        {"pad plugged in", [&] { s.PadConnected(3); }, [&] { s.PadDisconnected(3); }, 2},
        {"scripted axis", [] { Input::SetScriptedAxis("Jump", 0.5f); }, [] { Input::ClearScriptedAxis("Jump"); }, 1},
        {"mouse moved", [&] { s.DeviceMouseMove({10, 10}, {4, 0}); }, [] {}, 1},
    };
    for (const Case& c : cases) {
        c.disturb();
        Frames(1);
        EXPECT_FALSE(Input::quiet()) << c.what;
        c.calm();
        // Runs two frames past the allowance, so the check covers the way back to rest and the
        // quiet after it.
        for (int i = 0; i < c.framesToCalm + 2; ++i) {
            Frames(1);
            quietHoldsTrue();
        }
        EXPECT_TRUE(Input::quiet()) << c.what;
    }
}
