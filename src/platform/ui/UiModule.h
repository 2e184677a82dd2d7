#pragma once
// The UI's place in the main loop: after input is polled it lays out every active canvas for
// the window and routes this frame's pointer events, so components see a click in the same
// frame's Update. Drawing lays out again (panels switch during Update) and walks the widgets
// through a UiRenderer. Headless runs keep the module too: scripted mouse clicks press the same
// buttons a player would.
#include <vector>

#include "platform/core/Mathf.h"
#include "platform/core/Module.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/UiLayout.h"

namespace engine {
class UiRenderer;
}

namespace engine::ui {

class UiModule final : public Module {
public:
    void PollInput(World& world) override;
    void SceneReplaced(World& world) override;

    // Lays out `world` for the current window size and returns the nodes.
    const std::vector<UiNode>& Layout(const World& world);
    const std::vector<UiNode>& nodes() const { return nodes_; }
    PointerRouter& router() { return router_; }

    // Lays out again and draws every active widget.
    void Draw(const World& world, UiRenderer& renderer);

private:
    std::vector<UiNode> nodes_;
    PointerRouter router_;
    Vector2 lastMouse_{-1, -1};
};

} // namespace engine::ui
