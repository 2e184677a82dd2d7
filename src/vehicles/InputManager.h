/*
 * Gathers the bindings as plain data in one component, which publishes itself through a static
 * handle in Awake. Keyboard and gamepad sets carry defaults, whereas the mobile slots are filled
 * at run time by MobileControlManager. ButtonValue and ButtonHeld read those slots and accept an
 * empty one.
 */
#pragma once
// The scene's three sets of player bindings: keyboard, gamepad and the on-screen buttons. Axis
// and button names are entries of the input axes file (assets/input/axes.json).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/input/KeyCode.h"
#include "vehicles/UIButton.h"

namespace Tolvex {

// Strings name axes and key codes name keys directly, so the handbrake goes through an axis here.
struct KeyboardInput {
    using IsRecord = void;
    std::string verticalAxis = "Vertical";
    std::string horizontalAxis = "Horizontal";
    std::string handbrakeAxis = "Jump";
    engine::KeyCode nitroKey = engine::KeyCode::LeftShift;
    engine::KeyCode respawnKey = engine::KeyCode::Return;
    engine::KeyCode pauseKey = engine::KeyCode::Escape;
    engine::KeyCode switchCamera = engine::KeyCode::V;
    engine::KeyCode cameraLookLEFT = engine::KeyCode::Q;
    engine::KeyCode cameraLookRIGHT = engine::KeyCode::E;
    engine::KeyCode cameraLookBACK = engine::KeyCode::C;
    std::string orbitYaxis = "Mouse Y";
    std::string orbitXaxis = "Mouse X";
};

// Every binding is a name, and vertical control is split over two, RT and LT, where the keyboard
// has one.
struct XboxControllerInput {
    using IsRecord = void;
    std::string verticalAxis = "RT";
    std::string negativeVerticalAxis = "LT";
    std::string horizontalAxis = "LeftAnalogHorizontal";
    std::string handbrakeButton = "B";
    std::string nitroButton = "A";
    std::string respawnButton = "Y";
    std::string pauseButton = "Start";
    std::string switchCamera = "Back";
    std::string cameraLookLEFT = "LB";
    std::string cameraLookRIGHT = "RB";
    std::string cameraLookBACK = "RightAnalogueClick";
    std::string orbitYaxis = "RightAnalogVertical";
    std::string orbitXaxis = "RightAnalogHorizontal";
};

// Respawn, camera switch and pause have no slot, because their buttons act through click
// callbacks.
struct MobileInput {
    using IsRecord = void;
    engine::Ref<UIButton> accelerate;
    engine::Ref<UIButton> brake;
    engine::Ref<UIButton> handBrake;
    engine::Ref<UIButton> nitro;
    engine::Ref<UIButton> steerRight;
    engine::Ref<UIButton> steerLeft;
};

class InputManager : public engine::Component {
public:
    // Assigned in Awake, so a second manager waking later replaces the first.
    static inline engine::Ref<InputManager> instance;

    KeyboardInput keyboardInput;
    XboxControllerInput xboxControllerInput;
    MobileInput mobileInput;
    bool dontDestroyOnLoad = false;

    void Awake() override;
};

// A wired button's value, 0 when the slot is empty.
float ButtonValue(const engine::Ref<UIButton>& button);
bool ButtonHeld(const engine::Ref<UIButton>& button);

} // namespace Tolvex
