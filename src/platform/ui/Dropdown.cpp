/*
 * Holds the chosen index, its caption and the open flag; Select and Awake both store through
 * SetValueWithoutNotify, which clamps.
 */
#include "platform/ui/Dropdown.h"

namespace engine::ui {

void Dropdown::Awake() { SetValueWithoutNotify(value); }

void Dropdown::OnDisable() { expanded_ = false; }

void Dropdown::OnPointerClick(const PointerEvent&) {
    if (expanded_) Hide();
    else Show();
}

void Dropdown::Show() { expanded_ = interactable && !options.empty(); }
void Dropdown::Hide() { expanded_ = false; }

void Dropdown::SetValueWithoutNotify(int index) {
    // With three options, 7 becomes 2 and -1 becomes 0.
    value = options.empty() ? 0 : Mathf::Clamp(index, 0, static_cast<int>(options.size()) - 1);
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    if (captionText) captionText->text = value < static_cast<int>(options.size()) ? options[value] : std::string();
}

void Dropdown::Select(int index) {
    Hide();
    const int before = value;
    SetValueWithoutNotify(index);
    // Compared after clamping, so an index that clamps to the current value fires nothing.
    if (value != before) onValueChanged.Invoke(value);
}

} // namespace engine::ui
