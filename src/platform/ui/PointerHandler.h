#pragma once
// What a component implements to take pointer events (the mouse, or a finger) from the UI: the
// router finds the topmost raycast target under the pointer and hands the event to the nearest
// object at or above it that has a handler. Positions are window pixels from the top left.
#include "platform/core/Mathf.h"
#include "platform/render/UiRenderer.h"

namespace engine::ui {

struct PointerEvent {
    int pointerId = 0;        // the touch's finger id; the mouse's left button is finger 0
    Vector2 position{0, 0};   // pixels from the top left of the window, y down
    Vector2 delta{0, 0};      // since the previous event of this pointer
    UiRect rect;              // the receiving object's rectangle, in the same pixels
    float scale = 1;          // canvas units to pixels
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    // Goes to the object that took the press, wherever the pointer is released.
    virtual void OnPointerUp(const PointerEvent&) {}
    // A press and release over the same object.
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
    // The pressed pointer moved; goes to the object that took the press.
    virtual void OnDrag(const PointerEvent&) {}
};

} // namespace engine::ui
