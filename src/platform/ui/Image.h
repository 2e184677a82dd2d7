#pragma once
// A screen image: a plain colour or a texture (a picture, or a render texture such as the
// minimap), tinted, and how much of it is filled (bars, dials, progress). Hidden by disabling the
// component, or by deactivating its object.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Mathf.h"
#include "platform/render/Texture.h"
#include "platform/render/UiRenderer.h"

namespace engine::ui {

class Image final : public Component {
public:
    Color color{1, 1, 1, 1};
    float fillAmount = 1; // 0..1
    UiFillMethod fillMethod = UiFillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    std::shared_ptr<Texture> texture; // null: plain colour
    // Rounded corners and an outline, in canvas units (plain colour, whole fill only).
    float cornerRadius = 0;
    float outlineWidth = 0;
    Color outlineColor{1, 1, 1, 1};
    // Whether pointers hit it (and stop at it).
    bool raycastTarget = true;

    void SetFillAmount(float amount) { fillAmount = Mathf::Clamp01(amount); }
    UiFill fill() const { return UiFill{fillMethod, fillAmount, fillOrigin, fillClockwise}; }
};

} // namespace engine::ui
