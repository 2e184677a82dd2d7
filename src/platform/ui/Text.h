#pragma once
// A line of screen text: what it reads and its colour. It holds data only; the UI renderer
// draws it from here, so a headless run sees exactly what a player would.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Mathf.h"

namespace engine::ui {

class Text final : public Component {
public:
    std::string text;
    Color color{1, 1, 1, 1};
};

} // namespace engine::ui
