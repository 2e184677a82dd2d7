/*
 * Checks how PlayerCarControls turns keyboard, pad, on-screen buttons and stored settings into a
 * car's inputs. The first test runs a table of cases and calls ReadInputs directly; the second
 * lets the control act as the installed input provider and watches the car move. Both script the
 * input first, let the fixture's world step, and only then read the result. CarSettings and the
 * CarPlayerInput provider are shared beyond one test, so the fixture restores them around each.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "career/FreshProfile.h"
#include "platform/carpackage/CarSettings.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/prefs/PlayerPrefs.h"
#include "support/DrivingFixture.h"
#include "vehicles/InputManager.h"
#include "vehicles/PlayerCarControls.h"
#include "vehicles/UIButton.h"

using namespace engine;
using namespace Tolvex;
using testsupport::DrivingFixture;

namespace {

class PlayerCarControlsTest : public FreshProfile {
protected:
    PlayerCarControlsTest() {
        // The table test writes through CarSettings::Instance(), so the settings are reset before
        // and after a test to keep a layout from leaking into the next one.
        CarSettings::Reset();
        InputModule::Options options;
        options.axesFile = std::string(TOLVEX_ASSETS_DIR) + "/input/axes.json";
        f.world.AddModule(std::make_unique<InputModule>(options));
    }
    ~PlayerCarControlsTest() override {
        CarSettings::Reset();
        // This body runs before the member f is destroyed, so the provider is cleared while the
        // world that holds the controls still exists.
        CarPlayerInput::SetProvider(nullptr);
    }

    DrivingFixture f;
};

} // namespace

TEST_F(PlayerCarControlsTest, KeysPadAndScreenMapToThePackageInputs) {
    struct Case {
        const char* what;
        ControllerType layout;
        // With the Mobile layout, the pair 1 and 0 gives automatic throttle, 1 and 1 leaves it to
        // the gas button, and controllerType 0 gives it even with accelerationType 1. The Keyboard
        // layout ignores 1 and 0.
        int controllerType, accelerationType; // stored control settings
        std::function<void(MobileInput&)> press;
        // In order: throttle, brake, steer, handbrake, boost. Boost rests at 1, not 0, and shift
        // raises it to 1.5.
        CarInputs expected;
    };
    const auto none = [](MobileInput&) {};
    const Case cases[] = {
        {"keyboard forward", ControllerType::Keyboard, 1, 1, [](MobileInput&) { Input::SetScriptedAxis("Vertical", 1); },
         {1, 0, 0, 0, 1}},
        {"keyboard reverse is brake", ControllerType::Keyboard, 1, 1,
         [](MobileInput&) { Input::SetScriptedAxis("Vertical", -0.6f); }, {0, 0.6f, 0, 0, 1}},
        {"space and shift", ControllerType::Keyboard, 1, 1,
         [](MobileInput&) {
             Input::SetScriptedAxis("Jump", 1);
             Input::SetScriptedKey(KeyCode::LeftShift, true);
         },
         {0, 0, 0, 1, 1.5f}},
        {"pad triggers, stick, B", ControllerType::Keyboard, 1, 1,
         [](MobileInput&) {
             // Both triggers pass through together here, 0.7 as throttle and 0.2 as brake.
             Input::SetScriptedAxis("RT", 0.7f);
             Input::SetScriptedAxis("LT", 0.2f);
             Input::SetScriptedAxis("LeftAnalogHorizontal", -0.4f);
             Input::SetScriptedKey(KeyCode::JoystickButton1, true);
         },
         {0.7f, 0.2f, -0.4f, 1, 1}},
        {"the stronger steer of keys and stick", ControllerType::Keyboard, 1, 1,
         [](MobileInput&) {
             // The larger magnitude wins with its sign kept: 0.3 against -0.9 gives -0.9, where a
             // sum would give -0.6.
             Input::SetScriptedAxis("Horizontal", 0.3f);
             Input::SetScriptedAxis("LeftAnalogHorizontal", -0.9f);
         },
         {0, 0, -0.9f, 0, 1}},
        {"on-screen gas and right", ControllerType::Keyboard, 1, 1,
         [](MobileInput& m) {
             m.accelerate->inputValue = 0.5f;
             m.steerRight->inputValue = 0.25f;
         },
         {0.5f, 0, 0.25f, 0, 1}},
        {"keyboard never accelerates by itself", ControllerType::Keyboard, 1, 0, none, {0, 0, 0, 0, 1}},
        {"on-screen automatic acceleration", ControllerType::Mobile, 1, 0, none, {1, 0, 0, 0, 1}},
        {"on-screen gas control", ControllerType::Mobile, 1, 1, none, {0, 0, 0, 0, 1}},
        {"touch-screen scheme always accelerates", ControllerType::Mobile, 0, 1, none, {1, 0, 0, 0, 1}},
        {"braking stops the automatic throttle", ControllerType::Mobile, 1, 0,
         [](MobileInput& m) { m.brake->inputValue = 1; }, {0, 1, 0, 0, 1}},
    };
    InputManager& bindings = f.world.CreateGameObject("Input").AddComponent<InputManager>();
    MobileInput& m = bindings.mobileInput;
    GameObject& screen = f.world.CreateGameObject("Screen");
    m.accelerate = &f.world.CreateGameObject("Gas", &screen.transform()).AddComponent<UIButton>();
    m.brake = &f.world.CreateGameObject("Brake", &screen.transform()).AddComponent<UIButton>();
    m.steerRight = &f.world.CreateGameObject("Right", &screen.transform()).AddComponent<UIButton>();
    // An inactive object gets no frame updates, so a button does not pull a value such as 0.5 back
    // towards 0 during the steps below.
    screen.SetActive(false); // values are set by hand here, not by fingers
    PlayerCarControls& controls = f.world.CreateGameObject("Controls").AddComponent<PlayerCarControls>();
    CarController& car = f.AddCar(StockCar(CarKind::Balanced));
    for (const Case& c : cases) {
        Input::ClearScripted();
        // Clearing the scripted input does not touch the buttons, whose values were written
        // directly by an earlier case.
        for (UIButton* b : {m.accelerate.get(), m.brake.get(), m.steerRight.get()}) b->inputValue = 0;
        CarSettings::Instance().controllerType = c.layout;
        PlayerPrefs::SetInt("ControllerType", c.controllerType);
        PlayerPrefs::SetInt("AccelerationType", c.accelerationType);
        // Must follow the writes above, so that the controls take up this case's settings and not
        // those of the case before.
        controls.RefreshSettings();
        c.press(m);
        f.Step(2);
        CarInputs got;
        controls.ReadInputs(car, got);
        EXPECT_FLOAT_EQ(got.throttle, c.expected.throttle) << c.what;
        EXPECT_FLOAT_EQ(got.brake, c.expected.brake) << c.what;
        EXPECT_FLOAT_EQ(got.steer, c.expected.steer) << c.what;
        EXPECT_FLOAT_EQ(got.handbrake, c.expected.handbrake) << c.what;
        EXPECT_FLOAT_EQ(got.boost, c.expected.boost) << c.what;
    }
}

TEST_F(PlayerCarControlsTest, UpArrowDrivesThePlayersCarForwardAndOnlyWhileInstalled) {
    CarController& car = f.AddCar(StockCar(CarKind::Balanced));
    car.externalController = false; // the player's car
    f.Step(25);                     // settle on the springs
    GameObject& holder = f.world.CreateGameObject("Controls");
    // The provider is expected straight after this call, with no step in between: adding the
    // component is enough to install it.
    holder.AddComponent<PlayerCarControls>();
    EXPECT_NE(CarPlayerInput::Provider(), nullptr);

    // Taken after the car has settled, so that the distances below measure driving and not the
    // drop onto the springs.
    const Vector3 start = car.transform().position();
    Input::SetScriptedKey(KeyCode::UpArrow, true);
    f.Drive(car, 2, nullptr);
    EXPECT_GT(car.speed, 20.0f);
    EXPECT_GT(car.transform().position().z - start.z, 5.0f);
    EXPECT_LT(std::abs(car.transform().position().x - start.x), 0.5f);

    // Deactivating the holder removes the provider at once, again without a step.
    holder.SetActive(false);
    EXPECT_EQ(CarPlayerInput::Provider(), nullptr);
}
