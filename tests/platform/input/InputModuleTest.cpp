/*
 * Tests how the input module turns SDL devices and events into the engine's axes, keys, mouse and
 * touches. Input is placed on a virtual pad or in SDL's event queue, a world frame lets the module
 * take it in, and the results are read through the static Input functions. SDL's subsystems, hints
 * and environment belong to the whole process, so the tests undo what they set up, and those that
 * need SDL skip where it cannot start.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"

using namespace engine;

namespace {

// A pad that exists only in SDL's memory, so gamepad tests need no device.
class VirtualPad {
public:
    // Counts as ok only when the subsystem started and the pad could also be opened, since the
    // setters below need an open handle. Axes and buttons are sized by SDL's controller enums, so
    // those constants can be used directly as indices.
    explicit VirtualPad(SDL_JoystickType type) {
        ok_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
        if (!ok_) return;
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = static_cast<Uint16>(type);
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Tolvex test pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        joystick_ = index_ >= 0 ? SDL_JoystickOpen(index_) : nullptr;
        ok_ = joystick_ != nullptr;
    }
    ~VirtualPad() {
        Detach();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    bool ok() const { return ok_; }
    std::string Guid() const {
        char text[64];
        SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick_), text, sizeof text);
        return text;
    }
    // Takes SDL's raw range, -32768 to 32767. SDL applies the new value at its next joystick
    // update, so a test sees it after the next frame and not at once; the same goes for buttons.
    void Axis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
    void Button(int button, bool down) { SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0); }
    // Can be called by hand to unplug the pad and is called again by the destructor. The null
    // handle and the index of -1 make that second call do nothing.
    void Detach() {
        if (joystick_) SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        if (index_ >= 0) SDL_JoystickDetachVirtual(SDL_JoystickGetDeviceInstanceID(index_) >= 0 ? index_ : 0);
        index_ = -1;
    }

private:
    bool ok_ = false;
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

// Turns device polling on and uses the shipped axis file. The test without devices builds its
// options itself and leaves polling at its default.
InputModule::Options DeviceOptions() {
    InputModule::Options options;
    options.pollDevices = true;
    options.axesFile = std::string(TOLVEX_ASSETS_DIR) + "/input/axes.json";
    return options;
}

} // namespace

TEST(InputModule, VirtualPadDrivesNamedAxesAndButtonsAndUnplugs) {
    // Declared before the world so that it is destroyed after it: the module lets go of its
    // devices while the pad's subsystem is still up.
    VirtualPad pad(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    if (!pad.ok()) GTEST_SKIP() << "SDL joysticks unavailable: " << SDL_GetError();
    World world;
    auto& module = world.AddModule(std::make_unique<InputModule>(DeviceOptions()));
    if (!module.gamepadsAvailable()) GTEST_SKIP() << "SDL game controllers unavailable";
    int seen = 0;
    module.SetEventListener([&](const SDL_Event&) { ++seen; });
    // The module learns of the pad during a frame, so the count is read after this one.
    world.Frame(1.0 / 60.0);
    ASSERT_EQ(module.connectedGamepads(), 1);
    EXPECT_GT(seen, 0);

    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    pad.Axis(SDL_CONTROLLER_AXIS_RIGHTX, 3000); // inside the dead zone
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    world.Frame(1.0 / 60.0);
    // Exactly -1, although -32768 / 32767 is slightly beyond it, so the value has to be kept
    // within range. The right stick's 3000 is about 0.09 of full travel and has to read as exactly
    // 0.
    EXPECT_EQ(Input::GetAxis("Horizontal"), -1.0f);
    EXPECT_EQ(Input::GetAxis("RT"), 1.0f);
    EXPECT_EQ(Input::GetAxis("Triggers"), 1.0f);
    EXPECT_EQ(Input::GetAxis("RightAnalogHorizontal"), 0.0f);
    EXPECT_TRUE(Input::GetButtonDown("A"));
    EXPECT_TRUE(Input::GetKey(KeyCode::JoystickButton0));

    // Unplugged with the stick still pushed and the button still down. No release comes from the
    // pad, so the module has to centre the axis and report the button as released by itself.
    pad.Detach();
    world.Frame(1.0 / 60.0);
    EXPECT_EQ(module.connectedGamepads(), 0);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_TRUE(Input::GetButtonUp("A"));
}

// SDL maps its virtual pads by itself, so the mapping sources are checked by what SDL holds.
TEST(InputModule, MappingFileIsReadAndTheEnvironmentWinsOverIt) {
    const char* guid = "03000000f0f00000a0a0000001000000";
    const std::string file = testing::TempDir() + "tolvex_test_pads.txt";
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_TRUE(f);
        // The file holds a comment line, one mapping that the environment also gives and one that
        // it does not. The shared one shows which source wins, the other that the file was read at
        // all.
        std::fprintf(f, "# test pads\n%s,From file,a:b0,b:b1,platform:Linux,\n"
                        "03000000f0f00000b0b0000001000000,Only in file,a:b0,platform:Linux,\n", guid);
        std::fclose(f);
    }
    // Set before the module exists, because SDL reads this variable when its controller subsystem
    // starts.
    setenv("SDL_GAMECONTROLLERCONFIG", (std::string(guid) + ",From environment,a:b1,b:b0,platform:Linux,").c_str(), 1);
    LogCapture log;
    {
        InputModule::Options options = DeviceOptions();
        options.mappingFile = file;
        InputModule module(options);
        if (!module.gamepadsAvailable()) {
            // Skipping leaves the test here, so the variable has to be cleared first or it would
            // reach later tests in the same process.
            unsetenv("SDL_GAMECONTROLLERCONFIG");
            GTEST_SKIP() << "SDL game controllers unavailable";
        }
        auto nameOf = [](const char* g) {
            // SDL returns a string the caller must free, or null for an unknown pad, which becomes
            // an empty text so that the search simply fails.
            char* m = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(g));
            std::string text = m ? m : "";
            SDL_free(m);
            return text;
        };
        EXPECT_NE(nameOf(guid).find("From environment"), std::string::npos) << nameOf(guid);
        EXPECT_NE(nameOf("03000000f0f00000b0b0000001000000").find("Only in file"), std::string::npos);
    }
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    // Counted after the module is gone, so warnings from its shutdown would show too. A file entry
    // that loses to the environment is no reason for a warning.
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
}

TEST(InputModule, WithoutDevicesItNeverTouchesSdl) {
    LogCapture log;
    World world;
    InputModule::Options options;
    options.axesFile = std::string(TOLVEX_ASSETS_DIR) + "/input/axes.json";
    auto& module = world.AddModule(std::make_unique<InputModule>(options));
    world.Frame(1.0 / 60.0);
    EXPECT_FALSE(module.gamepadsAvailable());
    // This state is process-wide: a controller subsystem left running by an earlier test would
    // fail this check as well.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    EXPECT_TRUE(log.lines().empty());
}

TEST(InputModule, SdlEventsBecomeKeysMouseAndReachTheListener) {
    World world;
    auto& module = world.AddModule(std::make_unique<InputModule>(DeviceOptions()));
    if (!SDL_WasInit(SDL_INIT_EVENTS)) GTEST_SKIP() << "SDL events unavailable";
    std::vector<Uint32> forwarded;
    module.SetEventListener([&](const SDL_Event& e) { forwarded.push_back(e.type); });
    // SDL copies the event into its queue, so the same variable can be changed and pushed again.
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F11;
    push(key);
    key.key.keysym.sym = SDLK_LSHIFT;
    push(key);
    key.key.keysym.sym = SDLK_LSHIFT;
    key.key.repeat = 1; // held keys repeat: not a new press
    push(key);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_LEFT;
    button.button.x = 30;
    button.button.y = 40;
    push(button);
    world.Frame(1.0 / 60.0);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::F11));
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftShift));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(30, 40, 0)); // no window to measure: unflipped
    // The left mouse button also counts as one touch.
    EXPECT_EQ(Input::touchCount(), 1);
    // F11, shift and the repeated shift: the listener gets the repeat too, although it is no new
    // press.
    EXPECT_EQ(std::count(forwarded.begin(), forwarded.end(), Uint32(SDL_KEYDOWN)), 3);

    SDL_Event up{};
    up.type = SDL_KEYUP;
    up.key.keysym.sym = SDLK_LSHIFT;
    push(up);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    world.Frame(1.0 / 60.0);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftShift));
    // The press was reported in the previous frame, and such a flag lasts for one frame only.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::LeftShift));
    EXPECT_TRUE(world.quitRequested());
}

TEST(InputModule, MouseInAWindowCountsFromTheBottomLeft) {
    // The dummy driver gives windows without a display. The driver is chosen while the subsystem
    // starts, so the hint can be reset right after and does not affect later tests.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!video) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 320, 200, SDL_WINDOW_HIDDEN);
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << "no SDL window: " << SDL_GetError();
    }
    {
        // Lives in a block of its own so that world and module are gone before the window and the
        // video subsystem.
        World world;
        world.AddModule(std::make_unique<InputModule>(DeviceOptions()));
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        // The window id lets the module find the height needed to flip y: 200 - 50 = 150.
        motion.motion.windowID = SDL_GetWindowID(window);
        motion.motion.x = 20;
        motion.motion.y = 50;
        motion.motion.xrel = 4;
        motion.motion.yrel = 6;
        SDL_PushEvent(&motion);
        world.Frame(1.0 / 60.0);
        EXPECT_EQ(Input::mousePosition(), Vector3(20, 150, 0));
        // Movement is scaled by a tenth: 4 pixels give 0.4, and 6 pixels down give -0.6.
        EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.4f);
        EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -0.6f); // moving down the window is negative
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
