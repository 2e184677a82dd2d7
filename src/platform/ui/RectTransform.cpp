/*
 * Turns anchors, pivot, size and offset into a pixel rectangle inside the parent's.
 */
#include "platform/ui/RectTransform.h"

namespace engine::ui {

void RectTransform::SetAnchor(Vector2 point) { anchorMin = anchorMax = pivot = point; }

// The pivot can stay as it is: with no extra size or offset, Place returns the parent's rectangle
// for any pivot.
void RectTransform::SetStretch() {
    anchorMin = Vector2(0, 0);
    anchorMax = Vector2(1, 1);
    sizeDelta = anchoredPosition = Vector2(0, 0);
}

UiRect RectTransform::Place(const UiRect& parent, float scale) const {
    const float ax0 = parent.x + parent.width * anchorMin.x, ax1 = parent.x + parent.width * anchorMax.x;
    const float ay0 = parent.y + parent.height * anchorMin.y, ay1 = parent.y + parent.height * anchorMax.y;
    UiRect r;
    r.width = (ax1 - ax0) + sizeDelta.x * scale;
    r.height = (ay1 - ay0) + sizeDelta.y * scale;
    // The pivot sits at the same fraction of the anchored span, then moves by the position.
    const float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x * scale;
    const float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y * scale;
    // Parent 0 to 1280, anchors and pivot 1, size 200, position -10, scale 1: px is 1270 and x is
    // 1070.
    r.x = px - r.width * pivot.x;
    r.y = py - r.height * pivot.y;
    return r;
}

} // namespace engine::ui
