#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

float Canvas::ScaleFor(Vector2 screen) const {
    if (!scaleWithScreenSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    // Blending the logarithms keeps a wide and a tall window of the same area at the same scale.
    const float w = std::log2(screen.x / referenceResolution.x), h = std::log2(screen.y / referenceResolution.y);
    const float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(w + (h - w) * t);
}

} // namespace engine::ui
