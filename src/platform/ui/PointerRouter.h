#pragma once
// Hands pointer presses, drags, releases and hovering to the UI: the topmost raycast target
// under the pointer (an enabled Image or Text with `raycastTarget`, last in draw order) takes
// it, and the event goes to the nearest object at or above that target that carries a
// PointerHandler. Each finger is tracked on its own, so two thumbs hold two pedals. While a
// dropdown is open a press elsewhere only closes it.
#include <vector>

#include "platform/core/Mathf.h"
#include "platform/core/Object.h"
#include "platform/ui/UiLayout.h"

namespace engine::ui {

class PointerRouter {
public:
    // Positions are window pixels from the top left, y down.
    void Down(int pointer, Vector2 position, const std::vector<UiNode>& nodes);
    void Move(int pointer, Vector2 position, const std::vector<UiNode>& nodes);
    void Up(int pointer, Vector2 position, const std::vector<UiNode>& nodes);
    // The mouse's own position (pressed or not): enter and exit.
    void Hover(Vector2 position, const std::vector<UiNode>& nodes);
    // Everything held is let go (its handlers get their release) and nothing is hovered.
    void Cancel(const std::vector<UiNode>& nodes);

    // Reads the input facade's touches (the left mouse button is one) and the mouse for this
    // frame; `screenHeight` turns its bottom-up pixels into the UI's top-down ones.
    void ReadInput(const std::vector<UiNode>& nodes, float screenHeight);

    // The topmost raycast target at `position`, or null.
    static const UiNode* Hit(const std::vector<UiNode>& nodes, Vector2 position);
    // The object that handles events for a hit on `object`: itself or its nearest ancestor with
    // an enabled PointerHandler, or null.
    static GameObject* HandlerFor(GameObject* object);

    bool holding() const { return !presses_.empty(); }

private:
    struct Press {
        int pointer = 0;
        Ref<GameObject> target; // the handler object that took the press
        Vector2 last{0, 0};
        Dropdown* list = nullptr; // a press on an open list's item
        int item = -1;
    };
    const Press* Find(int pointer) const;
    Press* Find(int pointer);

    std::vector<Press> presses_;
    Ref<GameObject> hovered_;
    bool mouseSeen_ = false;
    Vector2 mouse_{0, 0};
};

} // namespace engine::ui
