#pragma once
// A value between `minValue` and `maxValue`, set by pressing and dragging along the slider
// (left is the minimum). It shows the value as the fill of `fillImage` and by moving
// `handleRect`'s anchors along the track; a change fires `onValueChanged` with the new value.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvent.h"

namespace engine::ui {

class Slider final : public Component, public PointerHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    bool interactable = true;
    Ref<Image> fillImage;
    Ref<RectTransform> handleRect;
    UiEvent<float> onValueChanged;

    void Awake() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;

    // Clamped to the range (and rounded, halves to even, for whole numbers); fires on a change.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

private:
    float Constrain(float v) const;
    void UpdateVisuals();
    void DragTo(const PointerEvent& e);
};

} // namespace engine::ui
