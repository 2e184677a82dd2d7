/*
 * Turns the node list from the layout into renderer calls, one node at a time and in list order. A
 * node that belongs to an open dropdown's list is drawn from the dropdown's data alone; any other
 * node draws its object's enabled Image first and its enabled Text over it. Sizes held in canvas
 * units are multiplied by the node's scale here, while rectangles already arrive in pixels.
 */
#include "platform/ui/UiDrawer.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/render/UiRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace engine::ui {

namespace {

void DrawImage(const UiNode& n, const Image& image, UiRenderer& r) {
    Color color = image.color;
    if (const Button* b = n.object->GetComponent<Button>()) color *= b->TintFor(image);
    // An outline keeps a fully transparent image alive, so an empty frame can be drawn.
    if (color.w <= 0.0f && image.outlineWidth <= 0.0f) return;
    const UiFill fill = image.fill();
    if (std::abs(n.rotation) > 0.01f && !image.texture) {
        // A turned plain-colour quad (dial needles): corners about the pivot, counter-clockwise
        // on screen for a positive angle.
        const float a = n.rotation * Mathf::Deg2Rad, c = std::cos(a), s = std::sin(a);
        const UiRect& q = n.rect;
        Vector2 corners[4] = {{q.x, q.y}, {q.x + q.width, q.y}, {q.x + q.width, q.y + q.height}, {q.x, q.y + q.height}};
        for (Vector2& p : corners) {
            const Vector2 d = p - n.pivot;
            // Screen y runs down, so the sine signs are swapped from the textbook form: at 90
            // degrees a corner 10 right of the pivot, (10, 0), becomes (0, -10), directly above
            // it.
            p = n.pivot + Vector2(d.x * c + d.y * s, -d.x * s + d.y * c);
        }
        r.DrawQuad(corners, color);
        return;
    }
    if (color.w > 0.0f) {
        if (image.texture) r.DrawImage(image.texture.get(), n.rect, color, fill);
        else if (fill.amount >= 1.0f) r.DrawRect(n.rect, color, image.cornerRadius * n.scale);
        else r.DrawImage(nullptr, n.rect, color, fill);
    }
    if (image.outlineWidth > 0.0f && image.outlineColor.w > 0.0f)
        r.DrawRectOutline(n.rect, image.outlineColor, image.outlineWidth * n.scale, image.cornerRadius * n.scale);
}

void DrawText(const UiNode& n, const Text& t, UiRenderer& r) {
    if (t.text.empty() || t.color.w <= 0.0f) return;
    const float size = t.fontSize * n.scale;
    if (t.shadowColor.w > 0.0f) {
        // The shadow is offset by 6% of the pixel size but at least one pixel: size 50 gives 3,
        // size 14 would give 0.84 and gets 1.
        const float o = std::max(1.0f, size * 0.06f);
        Color shadow = t.shadowColor;
        // Text that fades out takes its shadow with it.
        shadow.w *= t.color.w;
        r.DrawText(t.text, UiRect{n.rect.x + o, n.rect.y + o, n.rect.width, n.rect.height}, size, shadow, t.alignment, t.wrap);
    }
    r.DrawText(t.text, n.rect, size, t.color, t.alignment, t.wrap);
}

void DrawList(const UiNode& n, UiRenderer& r) {
    const Dropdown& d = *n.list;
    if (n.item < 0) {
        r.DrawRect(n.rect, d.listColor, 4.0f * n.scale);
        return;
    }
    // Only the chosen row gets its own background; the other rows show the list background drawn
    // by the earlier node with item -1.
    if (n.item == d.value) r.DrawRect(n.rect, d.selectedColor);
    const float inset = 8.0f * n.scale;
    r.DrawText(d.options[static_cast<std::size_t>(n.item)], UiRect{n.rect.x + inset, n.rect.y, n.rect.width - 2 * inset, n.rect.height},
               d.itemFontSize * n.scale, d.itemTextColor, TextAnchor::MiddleLeft);
}

} // namespace

void UiDrawer::Draw(const std::vector<UiNode>& nodes, UiRenderer& r) {
    for (const UiNode& n : nodes) {
        if (n.list) {
            DrawList(n, r);
            continue;
        }
        if (const Image* image = n.object->GetComponent<Image>(); image && image->enabled()) DrawImage(n, *image, r);
        if (const Text* text = n.object->GetComponent<Text>(); text && text->enabled()) DrawText(n, *text, r);
    }
}

} // namespace engine::ui
