/*
 * Pulses a text's alpha from the unscaled clock, skipping missing, disabled or empty texts.
 */
#include "presentation/TextAlpha.h"

#include "platform/core/Mathf.h"
#include "platform/core/Time.h"

namespace Tolvex {

void TextAlpha::Start() { text = gameObject().GetComponent<engine::ui::Text>(); }

// At fadeSpeed 2, 0.25 s and 0.75 s both give 0.5.
float TextAlpha::AlphaAt(float seconds, float fadeSpeed) { return engine::Mathf::PingPong(seconds * fadeSpeed, 1.0f); }

void TextAlpha::Update() {
    if (!text || !text->enabled() || text->text.empty()) return;
    text->color.w = AlphaAt(engine::Time::unscaledTime(), fadeSpeed);
}

} // namespace Tolvex
