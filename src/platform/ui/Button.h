#pragma once
// A clickable control: a press and release over it fires `onClick` (the scene's calls, then
// code's listeners). It tints its target graphic (the Image on its own object unless one is
// set) by state: normal, under the mouse, pressed, not interactable.
#include "platform/core/Component.h"
#include "platform/core/Mathf.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UiEvent.h"

namespace engine::ui {

class Button final : public Component, public PointerHandler {
public:
    bool interactable = true;
    Ref<Image> targetGraphic;
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.9f, 0.9f, 0.9f, 1};
    Color pressedColor{0.7f, 0.7f, 0.7f, 1};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};
    UiEvent<> onClick;

    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnPointerClick(const PointerEvent&) override;
    void OnPointerEnter(const PointerEvent&) override;
    void OnPointerExit(const PointerEvent&) override;
    void OnDisable() override;

    // What a keyboard or a test presses: fires like a click when interactable.
    void Press();

    // The tint for `image` now: the state colour if it is this button's graphic, else white.
    Color TintFor(const Image& image) const;
    bool pressed() const { return pressed_; }
    bool hovered() const { return hovered_; }

private:
    bool pressed_ = false;
    bool hovered_ = false;
};

} // namespace engine::ui
