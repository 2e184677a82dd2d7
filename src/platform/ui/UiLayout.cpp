/*
 * Builds the flat, back-to-front node list that both drawing and pointer routing work from. Build
 * picks the enabled outermost canvases and sorts them, then BuildCanvas walks each tree with
 * Visit, parents before children, handing every child its parent's finished rectangle. Dropdowns
 * found open on the way are only collected, and AddList appends their lists once the walk is over,
 * so that they cover the rest of their canvas.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

namespace {

// The canvas's own object covers the window whatever its RectTransform says (`root`).
void Visit(GameObject& object, const UiRect& parent, float scale, const Canvas& canvas, std::vector<UiNode>& out,
           std::vector<std::pair<Dropdown*, UiRect>>& open, bool root = false) {
    // Stops the whole branch, so the children of an inactive object get no nodes, and their
    // RectTransforms keep the screen rectangle of an earlier layout.
    if (!object.activeInHierarchy()) return;
    UiNode node;
    node.object = &object;
    node.scale = scale;
    node.canvas = &canvas;
    node.rect = parent;
    node.pivot = Vector2(parent.x + parent.width * 0.5f, parent.y + parent.height * 0.5f);
    if (auto* rt = object.GetComponent<RectTransform>()) {
        node.rect = root ? parent : rt->Place(parent, scale);
        node.pivot = Vector2(node.rect.x + node.rect.width * rt->pivot.x, node.rect.y + node.rect.height * rt->pivot.y);
        rt->SetScreenRect(node.rect);
    }
    node.rotation = Quat::Roll(object.transform().localRotation());
    // Brings the angle to a signed one, 350 becoming -10, so that a tiny turn the other way, such
    // as 359.995, is near zero and passes for unturned in the drawer's test.
    if (node.rotation > 180.0f) node.rotation -= 360.0f;
    out.push_back(node);
    if (auto* d = object.GetComponent<Dropdown>(); d && d->expanded() && d->isActiveAndEnabled()) open.push_back({d, node.rect});
    for (const auto& child : object.children()) Visit(*child, node.rect, scale, canvas, out, open);
}

void AddList(Dropdown& d, const UiRect& owner, float scale, float screenHeight, const Canvas& canvas, std::vector<UiNode>& out) {
    const float rowHeight = d.itemHeight * scale;
    UiRect list{owner.x, owner.y + owner.height, owner.width, rowHeight * static_cast<float>(d.options.size())};
    // Flips the list above its owner when it would run off the bottom and fits above. On a 600
    // pixel high screen, an owner at y 500, 30 high, with a 120 high list would end at 650, so the
    // list starts at 380 instead.
    if (list.y + list.height > screenHeight && owner.y - list.height >= 0) list.y = owner.y - list.height;
    UiNode node;
    node.object = &d.gameObject();
    node.scale = scale;
    node.canvas = &canvas;
    node.list = &d;
    node.rect = list;
    out.push_back(node);
    // The node is reused for the rows; the background went in first with item still at its default
    // of -1.
    for (int i = 0; i < static_cast<int>(d.options.size()); ++i) {
        node.item = i;
        node.rect = UiRect{list.x, list.y + rowHeight * static_cast<float>(i), list.width, rowHeight};
        out.push_back(node);
    }
}

} // namespace

bool UiLayout::Contains(const UiRect& r, Vector2 p) {
    // The right and bottom edges are excluded, so a point on the border of two adjoining rows
    // belongs to one of them only.
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

void UiLayout::BuildCanvas(const Canvas& canvas, Vector2 screen, std::vector<UiNode>& out) {
    const float scale = canvas.ScaleFor(screen);
    std::vector<std::pair<Dropdown*, UiRect>> open;
    Visit(canvas.gameObject(), UiRect{0, 0, screen.x, screen.y}, scale, canvas, out, open, true);
    for (auto& [d, rect] : open) AddList(*d, rect, scale, screen.y, canvas, out);
}

std::vector<UiNode> UiLayout::Build(const World& world, Vector2 screen) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : world.FindObjectsOfType<Canvas>()) {
        if (!c->enabled()) continue;
        // A canvas inside another is part of that one's tree.
        const GameObject* up = c->gameObject().parent();
        while (up && !up->GetComponent<Canvas>()) up = up->parent();
        if (!up) canvases.push_back(c);
    }
    // Stable, so canvases of equal sorting order keep the order in which the world returned them.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<UiNode> out;
    for (const Canvas* c : canvases) BuildCanvas(*c, screen, out);
    return out;
}

} // namespace engine::ui

