#pragma once
// A choice among `options`: a click opens the list under the control (above it when there is
// no room below), a click on an item chooses it and closes the list, a click anywhere else
// closes it unchanged. The chosen option shows in `captionText`; a change fires
// `onValueChanged` with the new index.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Mathf.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEvent.h"

namespace engine::ui {

class Dropdown final : public Component, public PointerHandler {
public:
    std::vector<std::string> options;
    int value = 0;
    bool interactable = true;
    Ref<Text> captionText;
    // The open list, in canvas units.
    float itemHeight = 32;
    float itemFontSize = 18;
    Color listColor{0.08f, 0.09f, 0.11f, 0.95f};
    Color selectedColor{0.2f, 0.45f, 0.85f, 1};
    Color itemTextColor{1, 1, 1, 1};
    UiEvent<int> onValueChanged;

    void Awake() override;
    void OnDisable() override;
    void OnPointerClick(const PointerEvent&) override;

    bool expanded() const { return expanded_; }
    void Show();
    void Hide();
    // Chooses option `index` (clamped to the list) and closes the list; fires on a change.
    void Select(int index);
    void SetValueWithoutNotify(int index);
    void RefreshShownValue();

private:
    bool expanded_ = false;
};

} // namespace engine::ui
