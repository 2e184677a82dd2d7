#pragma once
// The root of a UI tree: its rectangle is the whole window, and it scales canvas units so that
// a layout made for `referenceResolution` fits any window. The scale blends (geometrically)
// between matching the width (0) and matching the height (1). Canvases draw in order of
// `sortingOrder`, then of creation; inside one, later objects in hierarchy order draw on top.
#include "platform/core/Component.h"
#include "platform/core/Mathf.h"

namespace engine::ui {

class Canvas final : public Component {
public:
    Vector2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;
    bool scaleWithScreenSize = true;
    float scaleFactor = 1.0f; // used when not scaling with the screen
    int sortingOrder = 0;

    // Pixels per canvas unit for a window of `screen` pixels.
    float ScaleFor(Vector2 screen) const;
};

} // namespace engine::ui
