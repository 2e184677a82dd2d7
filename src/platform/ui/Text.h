#pragma once
// A line (or block) of screen text: what it reads, its colour, size in canvas units and where
// it sits in its rectangle. It holds data only; the UI module draws it from here, so a headless
// run sees exactly what a player would.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Mathf.h"
#include "platform/render/TextAnchor.h"

namespace engine::ui {

class Text final : public Component {
public:
    std::string text;
    Color color{1, 1, 1, 1};
    float fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = false;
    // A soft drop shadow keeps text readable over a bright sky; transparent draws none.
    Color shadowColor{0, 0, 0, 0};
    bool raycastTarget = false;
};

} // namespace engine::ui
