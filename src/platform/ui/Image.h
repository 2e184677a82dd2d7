#pragma once
// A screen image: tint and how much of it is filled (bars, dials, progress). Hidden by
// disabling the component, or by deactivating its object.
#include "platform/core/Component.h"
#include "platform/core/Mathf.h"

namespace engine::ui {

class Image final : public Component {
public:
    Color color{1, 1, 1, 1};
    float fillAmount = 1; // 0..1

    void SetFillAmount(float amount) { fillAmount = Mathf::Clamp01(amount); }
};

} // namespace engine::ui
