#pragma once
// Where a UI object sits inside its parent's rectangle. Canvas units run from the top left of
// the parent, x right and y down; anchors are fractions of the parent (0,0 its top left, 1,1 its
// bottom right). With both anchors at one point the object keeps its size (`sizeDelta`) and sits
// at `anchoredPosition` from that point; with anchors apart it stretches with the parent and
// `sizeDelta` is what it adds to the anchored span. `pivot` is the point of the object itself
// (same fractions) that `anchoredPosition` places, and the point it turns about.
#include "platform/core/Component.h"
#include "platform/core/Mathf.h"
#include "platform/render/UiRenderer.h"

namespace engine::ui {

class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    // Sets both anchors (and the pivot) to one point: a fixed-size object at that point.
    void SetAnchor(Vector2 point);
    // Stretches over the whole parent, inset by nothing.
    void SetStretch();

    // The rectangle in the parent's space, all values in the same units as `parent`; `scale`
    // turns canvas units into those units.
    UiRect Place(const UiRect& parent, float scale = 1.0f) const;

    // Window pixels from the top left, as of the last layout (every drawn frame, and every frame
    // a pointer is about).
    const UiRect& screenRect() const { return screenRect_; }
    void SetScreenRect(const UiRect& r) { screenRect_ = r; }

private:
    UiRect screenRect_;
};

} // namespace engine::ui
