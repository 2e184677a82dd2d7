#pragma once
// Blinks a screen text by pulsing its alpha, on unscaled time so that it keeps blinking while
// the game is paused.
#include "platform/core/Component.h"
#include "platform/ui/Text.h"

namespace Tolvex {

class TextAlpha : public engine::Component {
public:
    float fadeSpeed = 2;
    engine::Ref<engine::ui::Text> text;

    void Start() override;
    void Update() override;
    // The alpha at `seconds` of unscaled time: a triangle wave from 0 up to 1 and back.
    static float AlphaAt(float seconds, float fadeSpeed);
};

} // namespace Tolvex
