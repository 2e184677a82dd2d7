#pragma once
// The root of a UI tree: its rectangle is the whole window, and it scales canvas units so that
// a layout made for `referenceResolution` fits any window. MatchWidthOrHeight blends the scale
// (geometrically) between matching the width (0) and matching the height (1); Expand takes the
// smaller of the two, so the whole reference layout is always on screen (a 21:9 or a 4:3 window
// gets extra room at the sides or at the top and bottom); Shrink takes the larger. Canvases draw in order of
// `sortingOrder`, then of creation; inside one, later objects in hierarchy order draw on top.
#include "platform/core/Component.h"
#include "platform/core/Mathf.h"

namespace engine::ui {

enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class Canvas final : public Component {
public:
    Vector2 referenceResolution{1280, 720};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;
    bool scaleWithScreenSize = true;
    float scaleFactor = 1.0f; // used when not scaling with the screen
    int sortingOrder = 0;

    // Pixels per canvas unit for a window of `screen` pixels.
    float ScaleFor(Vector2 screen) const;
};

} // namespace engine::ui
