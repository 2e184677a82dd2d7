/*
 * Connects on-screen buttons along two routes: driving buttons go into InputManager's mobile
 * slots, while respawn, camera and pause get click callbacks. Wiring needs both InputManager and a
 * player, so it is tried in Start and again from UpdateControls, which also applies the stored
 * layout to the panels and the steering type.
 */
#include "vehicles/MobileControlManager.h"

#include "platform/core/World.h"
#include "platform/prefs/PlayerPrefs.h"
#include "presentation/RaceUI.h"
#include "vehicles/InputManager.h"
#include "vehicles/PlayerControl.h"
#include "vehicles/UIButton.h"

namespace Tolvex {

namespace {

constexpr const char* kControlTypeKey = "MobileControlType";

void Show(const engine::Ref<engine::GameObject>& panel, bool on) {
    if (panel) panel->SetActive(on);
}

} // namespace

void MobileControlManager::Awake() {
    instance = this;
    // Written only when missing, so a stored choice survives and a first run matches the Touch
    // branch in UpdateControls.
    if (!engine::PlayerPrefs::HasKey(kControlTypeKey)) engine::PlayerPrefs::SetString(kControlTypeKey, "Touch");
}

void MobileControlManager::Start() {
    playerControl = engine::FindObjectOfType<PlayerControl>();
    SetMobileUiButtons();
}

void MobileControlManager::SetMobileUiButtons() {
    InputManager* bindings = InputManager::instance.get();
    PlayerControl* control = playerControl.get();
    if (!bindings || !control) return;
    MobileInput& m = bindings->mobileInput;
    // Callbacks capture this handle and resolve it at each click, so a click that finds no player
    // does nothing.
    engine::Ref<PlayerControl> player = control;
    // Repeating this pass overwrites slots and callbacks. When two buttons share a driving action
    // the later one takes the slot; a slot with no match here keeps its earlier button.
    for (UIButton* button : GetComponentsInChildren<UIButton>()) {
        switch (button->buttonAction) {
        case ButtonAction::Accelerate: m.accelerate = button; break;
        case ButtonAction::Brake: m.brake = button; break;
        case ButtonAction::Handbrake: m.handBrake = button; break;
        case ButtonAction::SteerLeft: m.steerLeft = button; break;
        case ButtonAction::SteerRight: m.steerRight = button; break;
        case ButtonAction::Nitro: m.nitro = button; break;
        case ButtonAction::Respawn:
            button->onClick = [player] {
                if (PlayerControl* p = player.get()) p->Respawn();
            };
            break;
        case ButtonAction::SwitchCamera:
            // The chase camera takes the request from the player's camera input.
            button->onClick = [player] {
                if (PlayerControl* p = player.get()) p->RequestCameraSwitch();
            };
            break;
        case ButtonAction::Pause:
            // With no RaceUI yet, the callback stays as it was until a later pass sets it.
            if (RaceUI::instance)
                button->onClick = [] {
                    if (RaceUI* ui = RaceUI::instance.get()) ui->PauseResume();
                };
            break;
        }
    }
}

void MobileControlManager::UpdateControls(PlayerControl& control) {
    const std::string type = engine::PlayerPrefs::GetString(kControlTypeKey);
    if (type == "Touch") {
        Show(touchPanel, true);
        Show(tiltPanel, false);
        control.mobileSteerType = MobileSteerType::TouchSteer;
    } else if (type == "Tilt") {
        Show(touchPanel, false);
        Show(tiltPanel, true);
        control.mobileSteerType = MobileSteerType::TiltToSteer;
    } else {
        // An unrecognised type leaves the panels, the steering type and the wiring as they are.
        return;
    }
    // The panel may have been hidden when the buttons were first wired (the player's car can
    // start before or after this manager): wire the buttons now on screen.
    if (!playerControl) playerControl = &control;
    SetMobileUiButtons();
}

} // namespace Tolvex
