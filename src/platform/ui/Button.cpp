/*
 * Keeps the pressed and hovered flags from pointer events for TintFor to read, and passes clicks
 * through Press, the one gate before onClick.
 */
#include "platform/ui/Button.h"

namespace engine::ui {

void Button::OnPointerDown(const PointerEvent&) { pressed_ = interactable; }
void Button::OnPointerUp(const PointerEvent&) { pressed_ = false; }
void Button::OnPointerClick(const PointerEvent&) { Press(); }
void Button::OnPointerEnter(const PointerEvent&) { hovered_ = true; }
void Button::OnPointerExit(const PointerEvent&) { hovered_ = false; }

// A disabled button gets no release or exit, so its flags would otherwise survive until it is
// enabled again.
void Button::OnDisable() { pressed_ = hovered_ = false; }

void Button::Press() {
    if (interactable && isActiveAndEnabled()) onClick.Invoke();
}

Color Button::TintFor(const Image& image) const {
    const Image* graphic = targetGraphic ? targetGraphic.get() : GetComponent<Image>();
    if (graphic != &image || !enabled()) return Color(1, 1, 1, 1);
    if (!interactable) return disabledColor;
    if (pressed_) return pressedColor;
    return hovered_ ? highlightedColor : normalColor;
}

} // namespace engine::ui
