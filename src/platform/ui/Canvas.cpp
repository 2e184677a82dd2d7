#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

float Canvas::ScaleFor(Vector2 screen) const {
    if (!scaleWithScreenSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    const float sx = screen.x / referenceResolution.x, sy = screen.y / referenceResolution.y;
    if (screenMatchMode == ScreenMatchMode::Expand) return std::min(sx, sy);
    if (screenMatchMode == ScreenMatchMode::Shrink) return std::max(sx, sy);
    // Blending the logarithms keeps a wide and a tall window of the same area at the same scale.
    const float w = std::log2(sx), h = std::log2(sy);
    const float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(w + (h - w) * t);
}

} // namespace engine::ui
