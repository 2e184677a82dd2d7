#pragma once
// The on-screen control panel: hands its buttons to the scene's bindings and shows the touch
// or the tilt layout as the player chose in the settings ("MobileControlType").
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace Tolvex {

class PlayerControl;

class MobileControlManager : public engine::Component {
public:
    static inline engine::Ref<MobileControlManager> instance;

    engine::Ref<PlayerControl> playerControl;
    engine::Ref<engine::GameObject> touchPanel;
    engine::Ref<engine::GameObject> tiltPanel;

    void Awake() override;
    void Start() override;

    void UpdateControls(PlayerControl& control);
    void SetMobileUiButtons();
};

} // namespace Tolvex
