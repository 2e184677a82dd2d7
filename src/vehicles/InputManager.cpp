/*
 * Publishes the scene's bindings through a static handle on waking, and reads on-screen buttons so
 * that an empty slot counts as released.
 */
#include "vehicles/InputManager.h"

#include "platform/core/World.h"

namespace Tolvex {

void InputManager::Awake() {
    instance = this;
    if (dontDestroyOnLoad) engine::DontDestroyOnLoad(gameObject());
}

float ButtonValue(const engine::Ref<UIButton>& button) { return button ? button->inputValue : 0.0f; }

bool ButtonHeld(const engine::Ref<UIButton>& button) { return button && button->buttonPressed; }

} // namespace Tolvex
