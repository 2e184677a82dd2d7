/*
 * Checks the path from scripted keys, pad axes and on-screen buttons through InputManager's
 * bindings to the driving and camera inputs of PlayerControl, and on to the race. It also covers
 * how a UIButton's value ramps and how MobileControlManager shows panels and wires their buttons
 * into the shared MobileInput. Tests set up objects and preferences, run short fixed frames, then
 * read the control's fields or the race state. Stored preferences have to be in place before the
 * control's first frame, because they are read there.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "career/FreshProfile.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/prefs/PlayerPrefs.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "vehicles/InputManager.h"
#include "vehicles/MobileControlManager.h"
#include "vehicles/PlayerControl.h"
#include "vehicles/UIButton.h"

using namespace engine;
using namespace Tolvex;

namespace {

// Sixty of these frames make one second, which is how long the on-screen test holds its gas
// button.
constexpr double kFrame = 1.0 / 60.0;

class PlayerInputTest : public FreshProfile {
protected:
    PlayerInputTest() {
        InputModule::Options options;
        options.axesFile = std::string(TOLVEX_ASSETS_DIR) + "/input/axes.json";
        world.AddModule(std::make_unique<InputModule>(options));
        // The input manager exists before any control is added, because a PlayerControl that finds
        // none at its first frame disables itself.
        world.CreateGameObject("Input").AddComponent<InputManager>();
        car = &world.CreateGameObject("PlayerCar");
        car->tag = "Player";
    }

    PlayerControl& AddControl(InputTypes type, InputController controller = InputController::Keyboard) {
        PlayerControl& control = car->AddComponent<PlayerControl>();
        control.inputType = type;
        control.inputController = controller;
        // Detection is off so that scripted input cannot change the controller a test has chosen;
        // the detection test turns it back on.
        control.autoDetect = false;
        return control;
    }

    // A race past its countdown, with a node to respawn at.
    RaceManager& Race() {
        RaceManager& race = world.CreateGameObject("Race").AddComponent<RaceManager>();
        Frames(1); // its set-up finds no route here; only the states matter
        // Set after the frame above, so that the race's own set-up has already run and cannot
        // overwrite these states afterwards.
        race._raceState = RaceState::Racing;
        race.raceStarted = true;
        // Reuses a Statistics the car already has, so that the car keeps a single one and later
        // GetComponent calls reach the same counters.
        Statistics& stats = car->GetComponent<Statistics>() ? *car->GetComponent<Statistics>() : car->AddComponent<Statistics>();
        Frames(1);
        stats.lastPassedNode = &world.CreateGameObject("Node");
        return race;
    }

    void Frames(int n) {
        // Runs n separate frames rather than one long one, since key presses and flags such as
        // switchCamera are judged frame by frame.
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }

    // Declared before the world, so it is built first and destroyed last and can take log lines
    // for the world's whole life.
    LogCapture log;
    World world;
    GameObject* car = nullptr;
};

// Counts lines equal to the whole text, each match adding 1. Expecting exactly 1 catches a message
// that is repeated as well as one that is absent.
int Lines(const LogCapture& log, std::string_view text) {
    int n = 0;
    for (const LogLine& line : log.lines()) n += line.text == text;
    return n;
}

} // namespace

TEST_F(PlayerInputTest, BindingsGiveTheDrivingInputs) {
    struct Case {
        const char* what;
        InputController controller;
        bool autoAcceleration;
        std::function<void()> press;
        // In order: motor, brake, steer, handbrake, nitro.
        PlayerDrivingInput expected;
    };
    const Case cases[] = {
        {"keyboard reverse axis is brake", InputController::Keyboard, false,
         [] { Input::SetScriptedAxis("Vertical", -0.6f); }, {0, 0.6f, 0, 0, false}},
        {"keyboard throttle, steer clamped, handbrake", InputController::Keyboard, false,
         [] {
             Input::SetScriptedAxis("Vertical", 1);
             // Deliberately out of range: keyboard steering is clamped to -1, while tilt steering
             // lets 1.25 through.
             Input::SetScriptedAxis("Horizontal", -1.5f);
             Input::SetScriptedAxis("Jump", 1);
         },
         {1, 0, -1, 1, false}},
        {"keyboard nitro", InputController::Keyboard, false, [] { Input::SetScriptedKey(KeyCode::LeftShift, true); },
         {0, 0, 0, 0, true}},
        {"automatic acceleration", InputController::Keyboard, true, [] {}, {1, 0, 0, 0, false}},
        {"braking wins over automatic acceleration", InputController::Keyboard, true,
         [] { Input::SetScriptedAxis("Vertical", -1); }, {0, 1, 0, 0, false}},
        {"pad: both triggers, brake wins", InputController::XboxController, false,
         [] {
             // Any braking cancels the motor here: RT at 0.8 gives 0 and LT keeps its 0.3.
             // PlayerCarControls passes both triggers on instead.
             Input::SetScriptedAxis("RT", 0.8f);
             Input::SetScriptedAxis("LT", 0.3f);
         },
         {0, 0.3f, 0, 0, false}},
        {"pad: trigger, stick, B and A", InputController::XboxController, false,
         [] {
             // LT stays at rest, so the motor input keeps the full 0.7.
             Input::SetScriptedAxis("RT", 0.7f);
             Input::SetScriptedAxis("LeftAnalogHorizontal", 0.4f);
             Input::SetScriptedKey(KeyCode::JoystickButton1, true);
             Input::SetScriptedKey(KeyCode::JoystickButton0, true);
         },
         {0.7f, 0, 0.4f, 1, true}},
        {"pad ignores the keyboard", InputController::XboxController, false,
         [] { Input::SetScriptedAxis("Vertical", 1); }, {0, 0, 0, 0, false}},
    };
    PlayerControl& control = AddControl(InputTypes::Desktop);
    // The first frame reads the stored automatic acceleration. Running it before the loop keeps it
    // from overwriting the value each case sets.
    Frames(1);
    for (const Case& c : cases) {
        // Without this an axis from the case before, such as a Vertical of -0.6, would still count
        // in this one.
        Input::ClearScripted();
        control.inputController = c.controller;
        control.autoAcceleration = c.autoAcceleration;
        c.press();
        Frames(2);
        const PlayerDrivingInput& got = control.drivingInput;
        EXPECT_FLOAT_EQ(got.motorInput, c.expected.motorInput) << c.what;
        EXPECT_FLOAT_EQ(got.brakeInput, c.expected.brakeInput) << c.what;
        EXPECT_FLOAT_EQ(got.steerInput, c.expected.steerInput) << c.what;
        EXPECT_FLOAT_EQ(got.handbrakeInput, c.expected.handbrakeInput) << c.what;
        EXPECT_EQ(got.usingNitro, c.expected.usingNitro) << c.what;
    }
}

TEST_F(PlayerInputTest, RespawnPauseAndCameraActOnTheirEdges) {
    struct Case {
        const char* what;
        InputController controller;
        KeyCode key;
        // A press that acts on its edge counts 1 over the four held frames, while one that acts as
        // long as it is held counts 4.
        int respawns, pauses, switches; // over four frames of holding, then one of release
    };
    const Case cases[] = {
        {"Return respawns once per press", InputController::Keyboard, KeyCode::Return, 1, 0, 0},
        {"held Y respawns every frame", InputController::XboxController, KeyCode::JoystickButton3, 4, 0, 0},
        {"Escape pauses once", InputController::Keyboard, KeyCode::Escape, 0, 1, 0},
        {"Start pauses once", InputController::XboxController, KeyCode::JoystickButton7, 0, 1, 0},
        {"V switches the camera once", InputController::Keyboard, KeyCode::V, 0, 0, 1},
        {"Back switches the camera once", InputController::XboxController, KeyCode::JoystickButton6, 0, 0, 1},
    };
    PlayerControl& control = AddControl(InputTypes::Desktop);
    RaceManager& race = Race();
    Statistics& stats = *car->GetComponent<Statistics>();
    for (const Case& c : cases) {
        control.inputController = c.controller;
        // The counter runs on from case to case, so only the difference belongs to this one.
        const int respawnsBefore = stats.respawns;
        int pauses = 0, switches = 0;
        for (int frame = 0; frame < 5; ++frame) {
            // Frames 0 to 3 hold the key and frame 4 releases it, so the next case starts with the
            // key up and gets a fresh edge.
            Input::SetScriptedKey(c.key, frame < 4);
            const RaceState before = race._raceState;
            Frames(1);
            // A pause shows as a state change within the frame. A toggle on every held frame would
            // count 4 instead of 1.
            pauses += race._raceState != before;
            switches += control.cameraInput.switchCamera;
        }
        EXPECT_EQ(stats.respawns - respawnsBefore, c.respawns) << c.what;
        EXPECT_EQ(pauses, c.pauses) << c.what;
        EXPECT_EQ(switches, c.switches) << c.what;
        // A pause case ends with the race still paused and time stopped, so it is undone here
        // before another key is tried.
        if (race._raceState == RaceState::Paused) {
            EXPECT_EQ(Time::timeScale(), 0.0f) << c.what;
            race.PauseRace(); // back to racing for the next case
        }
    }
    // The time scale is global, so it has to be back at 1 for whatever runs next.
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(PlayerInputTest, LookKeysSteerTheCameraAndBothSidesLookBack) {
    struct Case {
        const char* what;
        InputController controller;
        std::vector<KeyCode> keys;
        // Holding both sides sets back as well, and left and right stay set beside it.
        bool left, right, back;
    };
    const Case cases[] = {
        {"Q", InputController::Keyboard, {KeyCode::Q}, true, false, false},
        {"E", InputController::Keyboard, {KeyCode::E}, false, true, false},
        {"Q and E", InputController::Keyboard, {KeyCode::Q, KeyCode::E}, true, true, true},
        {"C", InputController::Keyboard, {KeyCode::C}, false, false, true},
        {"LB and RB", InputController::XboxController, {KeyCode::JoystickButton4, KeyCode::JoystickButton5}, true, true, true},
        {"right stick click", InputController::XboxController, {KeyCode::JoystickButton9}, false, false, true},
    };
    PlayerControl& control = AddControl(InputTypes::Desktop);
    for (const Case& c : cases) {
        // Keys are only ever pressed in this loop, so the previous case's keys have to be dropped
        // here.
        Input::ClearScripted();
        control.inputController = c.controller;
        for (KeyCode key : c.keys) Input::SetScriptedKey(key, true);
        Frames(1);
        EXPECT_EQ(control.cameraInput.lookLeft, c.left) << c.what;
        EXPECT_EQ(control.cameraInput.lookRight, c.right) << c.what;
        EXPECT_EQ(control.cameraInput.lookBack, c.back) << c.what;
    }
    // The last case still holds the stick click, so lookBack is true up to this point. The flags
    // must drop at once, as no frame runs before the check.
    control.SetEnabled(false); // a finished race lets go of the camera
    EXPECT_FALSE(control.cameraInput.lookLeft || control.cameraInput.lookRight || control.cameraInput.lookBack);
}

TEST_F(PlayerInputTest, PadInUseSwitchesToItAndAKeySwitchesBack) {
    PlayerControl& control = AddControl(InputTypes::Desktop);
    control.autoDetect = true;
    Input::SetScriptedAxis("Triggers", 0.5f);
    Frames(2);
    EXPECT_EQ(control.inputController, InputController::XboxController);
    // Two frames ran with the trigger held, so a single line shows that the message comes with the
    // change and not with each frame.
    EXPECT_EQ(Lines(log, "Switched to Controller input"), 1);
    // Letting go of the pad is not enough to switch back; that takes a key press.
    Input::ClearScripted();
    Frames(2);
    EXPECT_EQ(control.inputController, InputController::XboxController); // nothing pressed yet
    Input::SetScriptedKey(KeyCode::W, true);
    Frames(1);
    EXPECT_EQ(control.inputController, InputController::Keyboard);
    EXPECT_EQ(Lines(log, "Switched to Keyboard input"), 1);
}

TEST_F(PlayerInputTest, WithoutAnInputManagerThePlayerControlSwitchesItselfOff) {
    Destroy(InputManager::instance.get());
    // Lets the destruction finish before the control is added, so that its first frame finds no
    // manager.
    Frames(1);
    PlayerControl& control = AddControl(InputTypes::Desktop);
    Frames(1);
    // The component stays on the car and is only disabled, so the reference is still good to read.
    EXPECT_FALSE(control.enabled());
    EXPECT_EQ(Lines(log, "No Input Manager Found! Please Create an Input Manager by going to Window/Tolvex/RaceComponents"), 1);
}

TEST(UIButton, RisesAndFallsAtItsSensitivity) {
    World world;
    UIButton& button = world.CreateGameObject("Gas").AddComponent<UIButton>();
    button.OnPointerDown();
    // Ten frames of 0.02 make 0.2 seconds. Reaching 0.3 in that time means a rise of 1.5 per
    // second. The tolerance allows for rounding in ten float additions.
    for (int i = 0; i < 10; ++i) world.Frame(0.02);
    EXPECT_NEAR(button.inputValue, 0.3f, 1e-4f);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    button.OnPointerUp();
    // The same 0.2 seconds brings the value from 0.3 back to 0.
    for (int i = 0; i < 10; ++i) world.Frame(0.02);
    EXPECT_NEAR(button.inputValue, 0.0f, 1e-4f);
    EXPECT_EQ(clicks, 1);
    button.OnPointerUp(); // a release with no press is no click
    EXPECT_EQ(clicks, 1);
    button.OnPointerDown();
    // 1.2 seconds at 1.5 per second would reach 1.8, so the value has to stop at exactly 1.
    for (int i = 0; i < 60; ++i) world.Frame(0.02);
    EXPECT_EQ(button.inputValue, 1.0f);
}

// The on-screen panel: its buttons wired into the bindings, touch or tilt steering as stored.
class MobileControlsTest : public PlayerInputTest {
protected:
    UIButton& AddButton(ButtonAction action) {
        UIButton& button = world.CreateGameObject(std::to_string(static_cast<int>(action)), &panel->transform())
                               .AddComponent<UIButton>();
        // Set before any frame runs, since the wiring decides by this action which binding a
        // button fills.
        button.buttonAction = action;
        return button;
    }
    MobileControlManager& AddManager() {
        MobileControlManager& manager = panel->AddComponent<MobileControlManager>();
        // The touch and tilt panels are new, empty children. Buttons from AddButton hang on the
        // outer panel, so hiding either of these does not hide them.
        manager.touchPanel = &world.CreateGameObject("Touch", &panel->transform());
        manager.tiltPanel = &world.CreateGameObject("Tilt", &panel->transform());
        return manager;
    }
    // The base fixture is built first, so its world already exists when this initialiser runs.
    GameObject* panel = &world.CreateGameObject("Mobile Controls");
};

// Uses plain TEST with a world and a preference store per case, because the choice is made as the
// objects start and a reused scene would carry the previous one along.
TEST(MobileControlManager, StoredTypeChoosesTouchOrTiltSteering) {
    struct Case {
        const char* stored;
        // An unknown word such as "Wheel" changes neither the panels nor the type, so TiltToSteer
        // in that row is the control's own starting value.
        MobileSteerType steerType;
        bool touchShown, tiltShown;
        float steer; // right held half a second, the phone tilted 1.25 g to the right
    };
    const Case cases[] = {
        {nullptr, MobileSteerType::TouchSteer, true, false, 0.75f}, // written as "Touch" when missing
        {"Touch", MobileSteerType::TouchSteer, true, false, 0.75f},
        {"Tilt", MobileSteerType::TiltToSteer, false, true, 1.25f}, // tilt is not clamped
        {"Wheel", MobileSteerType::TiltToSteer, true, true, 1.25f}, // left as it was
    };
    for (const Case& c : cases) {
        World fresh; // each case its own scene
        std::unique_ptr<PreferenceStore> profile = PreferenceStore::OpenInMemory();
        PlayerPrefs::Use(profile.get());
        // Stored before the first frame, as the type is read while the scene starts. A null entry
        // leaves the key out altogether.
        if (c.stored) PlayerPrefs::SetString("MobileControlType", c.stored);
        InputModule::Options options;
        options.axesFile = std::string(TOLVEX_ASSETS_DIR) + "/input/axes.json";
        fresh.AddModule(std::make_unique<InputModule>(options));
        fresh.CreateGameObject("Input").AddComponent<InputManager>();
        GameObject& root = fresh.CreateGameObject("Mobile Controls");
        GameObject& touch = fresh.CreateGameObject("Touch", &root.transform());
        GameObject& tilt = fresh.CreateGameObject("Tilt", &root.transform());
        auto& manager = root.AddComponent<MobileControlManager>();
        manager.touchPanel = &touch;
        manager.tiltPanel = &tilt;
        auto button = [&](ButtonAction a) -> UIButton& {
            // The buttons sit under the touch panel, so they are hidden together with it when tilt
            // is chosen.
            auto& b = fresh.CreateGameObject("Button", &touch.transform()).AddComponent<UIButton>();
            b.buttonAction = a;
            return b;
        };
        // Never pressed but still needed: touch steering gives 0 unless both steering buttons are
        // wired.
        button(ButtonAction::SteerLeft);
        UIButton& right = button(ButtonAction::SteerRight);
        auto& control = fresh.CreateGameObject("Car").AddComponent<PlayerControl>();
        control.autoDetect = false;
        // Tilt and touch are both active and give different numbers, so the steer value tells
        // which one was read.
        Input::SetScriptedAcceleration({1.25f, 0, 0});
        right.OnPointerDown();
        // 25 frames of 0.02 make half a second, and at 1.5 per second the held button reaches
        // 0.75.
        for (int i = 0; i < 25; ++i) fresh.Frame(0.02);
        EXPECT_EQ(PlayerPrefs::GetString("MobileControlType"), c.stored ? c.stored : "Touch");
        EXPECT_EQ(control.mobileSteerType, c.steerType) << (c.stored ? c.stored : "missing");
        EXPECT_EQ(touch.activeSelf(), c.touchShown) << (c.stored ? c.stored : "missing");
        EXPECT_EQ(tilt.activeSelf(), c.tiltShown) << (c.stored ? c.stored : "missing");
        EXPECT_NEAR(control.drivingInput.steerInput, c.steer, 1e-4f) << (c.stored ? c.stored : "missing");
        // Detaches the preferences before the store is freed at the end of this pass.
        PlayerPrefs::Use(nullptr);
    }
}

TEST_F(MobileControlsTest, ButtonsDriveAndClickActionsReachTheRace) {
    // Keeps the motor from being 1 by itself, so that the full value below can only come from the
    // gas button. The preference is stored as text, not as a flag.
    PlayerPrefs::SetString("AutoAcceleration", "False");
    PlayerControl& control = AddControl(InputTypes::Automatic); // reads the screen like Mobile
    UIButton& gas = AddButton(ButtonAction::Accelerate);
    UIButton& nitro = AddButton(ButtonAction::Nitro);
    UIButton& respawn = AddButton(ButtonAction::Respawn);
    UIButton& camera = AddButton(ButtonAction::SwitchCamera);
    // Added after the buttons and before Race(), whose frames do the wiring that is checked next.
    AddManager();
    RaceManager& race = Race();
    MobileInput& wired = InputManager::instance->mobileInput;
    EXPECT_EQ(wired.accelerate.get(), &gas);
    // No brake button was made, so its binding stays null and has to read as 0.
    EXPECT_EQ(wired.brake.get(), nullptr);

    gas.OnPointerDown();
    nitro.OnPointerDown();
    Input::SetScriptedAxis("Vertical", -1); // the keyboard does not count on the screen reading
    // One second at 1.5 per second passes 1 and is capped there. The button needs 40 of these
    // frames to get to the top.
    Frames(60);
    EXPECT_FLOAT_EQ(control.drivingInput.motorInput, 1.0f);
    EXPECT_TRUE(control.drivingInput.usingNitro);
    EXPECT_EQ(control.drivingInput.brakeInput, 0.0f);   // not wired
    EXPECT_EQ(control.drivingInput.steerInput, 0.0f);   // touch steering without both buttons
    EXPECT_EQ(control.drivingInput.handbrakeInput, 0.0f);

    Statistics& stats = *car->GetComponent<Statistics>();
    const int before = stats.respawns;
    respawn.OnPointerDown();
    // The click acts within the release itself, so the respawn is counted without a frame. The
    // camera click below shows only in the next frame and lasts for that one.
    respawn.OnPointerUp();
    EXPECT_EQ(stats.respawns, before + 1);
    camera.OnPointerDown();
    camera.OnPointerUp();
    Frames(1);
    EXPECT_TRUE(control.cameraInput.switchCamera);
    Frames(1);
    EXPECT_FALSE(control.cameraInput.switchCamera);
    EXPECT_EQ(race._raceState, RaceState::Racing);
}

// The player's car may start after the panel did: buttons of a panel that was hidden then are
// wired once the stored control type shows it.
TEST_F(MobileControlsTest, ButtonsOfAPanelShownAfterTheFirstWiringAreWiredToo) {
    MobileControlManager& manager = AddManager();
    // Hidden before any frame has run, so the first wiring passes over the button placed under it.
    manager.touchPanel->SetActive(false);
    UIButton& gas = world.CreateGameObject("Gas", &manager.touchPanel->transform()).AddComponent<UIButton>();
    gas.buttonAction = ButtonAction::Accelerate;
    AddControl(InputTypes::Desktop);
    Frames(1);
    EXPECT_EQ(InputManager::instance->mobileInput.accelerate.get(), nullptr); // hidden: not wired
    PlayerControl& phone = *car->GetComponent<PlayerControl>();
    phone.inputType = InputTypes::Mobile;
    // Has to show the panel before it looks for buttons, as hidden ones are not wired. Both
    // results are checked without another frame.
    manager.UpdateControls(phone);
    EXPECT_TRUE(manager.touchPanel->activeSelf());
    EXPECT_EQ(InputManager::instance->mobileInput.accelerate.get(), &gas);
}

TEST_F(PlayerInputTest, StoredAutoAccelerationIsReadAtTheFirstFrame) {
    // Stored before the control is added. The same first frame that reads it already gives full
    // motor input.
    PlayerPrefs::SetString("AutoAcceleration", "True");
    PlayerControl& control = AddControl(InputTypes::Desktop);
    Frames(1);
    EXPECT_TRUE(control.autoAcceleration);
    EXPECT_FLOAT_EQ(control.drivingInput.motorInput, 1.0f);
}
