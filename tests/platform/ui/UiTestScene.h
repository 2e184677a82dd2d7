#pragma once
// Small UI trees built in code for the layout and pointer tests.
#include <string>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiLayout.h"

namespace uitest {

using namespace engine;
using namespace engine::ui;

class UiTestScene {
public:
    UiTestScene() {
        Input::Reset();
        Input::SetAxes(AxisTable{});
        canvasObject = &world.CreateGameObject("Canvas");
        canvas = &canvasObject->AddComponent<Canvas>();
    }

    // A fixed-size object at `anchor` (anchors and pivot on one point), at `pos` from it.
    GameObject& Box(const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size, GameObject* parent = nullptr,
                    bool raycast = true) {
        GameObject& o = world.CreateGameObject(name, &(parent ? *parent : *canvasObject).transform());
        auto& rt = o.AddComponent<RectTransform>();
        rt.SetAnchor(anchor);
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        o.AddComponent<Image>().raycastTarget = raycast;
        return o;
    }

    const std::vector<UiNode>& Layout(Vector2 screen = {1280, 720}) {
        nodes = UiLayout::Build(world, screen);
        return nodes;
    }

    World world;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    std::vector<UiNode> nodes;
};

} // namespace uitest
