#pragma once
// Draws laid-out UI nodes through a UiRenderer: images (colour or texture, fill, rounded
// corners, outline, turned about their pivot), texts (size, alignment, wrap, shadow) and open
// dropdown lists, in node order so that later nodes cover earlier ones.
#include <vector>

#include "platform/ui/UiLayout.h"

namespace engine {
class UiRenderer;
}

namespace engine::ui {

class UiDrawer {
public:
    static void Draw(const std::vector<UiNode>& nodes, UiRenderer& renderer);
};

} // namespace engine::ui
