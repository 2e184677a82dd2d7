/*
 * Keeps a slider's number inside its range and its fill and handle in step with that number. A
 * press or drag becomes a fraction of the track, which SetNormalizedValue turns into a value;
 * SetValue then constrains it, refreshes the visuals and tells the listeners if it changed.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

void Slider::Awake() {
    value = Constrain(value);
    UpdateVisuals();
}

float Slider::Constrain(float v) const {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Mathf::Clamp(v, lo, hi);
    // Rounding can leave a fractional range, hence the second clamp: from 0.4 to 2.6, an input of
    // 2.6 rounds to 3 and is brought back to 2.
    if (wholeNumbers) v = Mathf::Clamp(Mathf::Round(v), std::ceil(lo), std::floor(hi));
    return v;
}

void Slider::SetValueWithoutNotify(float v) {
    value = Constrain(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    const float before = value;
    SetValueWithoutNotify(v);
    if (value != before) onValueChanged.Invoke(value);
}

float Slider::normalizedValue() const {
    return minValue == maxValue ? 0.0f : Mathf::InverseLerp(minValue, maxValue, value);
}

void Slider::SetNormalizedValue(float t) { SetValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(t))); }

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    if (fillImage) fillImage->SetFillAmount(t);
    if (handleRect) handleRect->anchorMin.x = handleRect->anchorMax.x = t;
}

void Slider::DragTo(const PointerEvent& e) {
    if (!interactable || e.rect.width <= 0) return;
    SetNormalizedValue((e.position.x - e.rect.x) / e.rect.width);
}

void Slider::OnPointerDown(const PointerEvent& e) { DragTo(e); }
void Slider::OnDrag(const PointerEvent& e) { DragTo(e); }

} // namespace engine::ui
