#pragma once
// Lays out every active canvas of a world for a window size: each active object below a canvas
// gets its rectangle in window pixels (from its RectTransform, or its parent's rectangle when it
// has none), in draw order — canvases by sorting order then creation, objects in hierarchy
// order, later on top. An open dropdown adds its list after everything else of its canvas.
// Pure logic: no window, no GL, so tests and headless runs lay out exactly what is drawn.
#include <vector>

#include "platform/core/Mathf.h"
#include "platform/render/UiRenderer.h"

namespace engine {
class GameObject;
class World;
} // namespace engine

namespace engine::ui {

class Canvas;
class Dropdown;

struct UiNode {
    GameObject* object = nullptr;
    UiRect rect;              // window pixels, from the top left
    float scale = 1;          // pixels per canvas unit
    float rotation = 0;       // degrees counter-clockwise on screen (the object's local z angle)
    Vector2 pivot{0, 0};      // the point it turns about, in window pixels
    const Canvas* canvas = nullptr;
    Dropdown* list = nullptr; // set on the nodes of an open dropdown's list
    int item = -1;            // -1: the list's background, else the option index
};

class UiLayout {
public:
    static std::vector<UiNode> Build(const World& world, Vector2 screen);
    // The nodes of one canvas tree, appended to `out`.
    static void BuildCanvas(const Canvas& canvas, Vector2 screen, std::vector<UiNode>& out);
    static bool Contains(const UiRect& r, Vector2 p);
};

} // namespace engine::ui
