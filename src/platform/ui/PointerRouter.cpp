/*
 * Turns each frame's touches and mouse position into handler calls, using the laid-out nodes in
 * draw order. ReadInput feeds Hover, Down, Move and Up; Hit picks the topmost node and HandlerFor
 * climbs to the object that receives the event. A press is stored per finger from Down to Up, so
 * drags and the release go to the object that took it, even when the finger has left it. Presses
 * on an open dropdown list carry the list and item instead of a target.
 */
#include "platform/ui/PointerRouter.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/Text.h"

namespace engine::ui {

namespace {

bool IsTarget(const GameObject& o) {
    if (auto* image = o.GetComponent<Image>(); image && image->enabled() && image->raycastTarget) return true;
    if (auto* text = o.GetComponent<Text>(); text && text->enabled() && text->raycastTarget) return true;
    return false;
}

std::vector<PointerHandler*> HandlersOn(const GameObject& o) {
    std::vector<PointerHandler*> out;
    for (const auto& c : o.components())
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->isActiveAndEnabled()) out.push_back(h);
    return out;
}

// Skips list nodes, so that the event carries the object's own rectangle and not that of an open
// list.
const UiNode* NodeOf(const std::vector<UiNode>& nodes, const GameObject* object) {
    for (const UiNode& n : nodes)
        if (n.object == object && !n.list) return &n;
    return nullptr;
}

template <typename F> void Send(GameObject* target, const std::vector<UiNode>& nodes, int pointer, Vector2 position, Vector2 delta, F&& call) {
    if (!target) return;
    PointerEvent e;
    e.pointerId = pointer;
    e.position = position;
    e.delta = delta;
    if (const UiNode* n = NodeOf(nodes, target)) {
        e.rect = n->rect;
        e.scale = n->scale;
    }
    // A handler may deactivate its own object (a pause button hiding its panel): the list is
    // taken first, and each handler is checked again before its call.
    Ref<GameObject> keep(target);
    for (PointerHandler* h : HandlersOn(*target)) {
        if (!keep) return;
        call(*h, e);
    }
}

// An item below 0 marks the node of the list itself; its entries count from 0.
const UiNode* OpenList(const std::vector<UiNode>& nodes) {
    for (const UiNode& n : nodes)
        if (n.list && n.item < 0) return &n;
    return nullptr;
}

} // namespace

const UiNode* PointerRouter::Hit(const std::vector<UiNode>& nodes, Vector2 position) {
    // Walked from the back because the last node drawn lies on top.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (!UiLayout::Contains(it->rect, position)) continue;
        if (it->list || IsTarget(*it->object)) return &*it;
    }
    return nullptr;
}

// Handlers that are not active and enabled do not count, so the event passes on to the parent's.
GameObject* PointerRouter::HandlerFor(GameObject* object) {
    for (GameObject* o = object; o; o = o->parent())
        if (!HandlersOn(*o).empty()) return o;
    return nullptr;
}

const PointerRouter::Press* PointerRouter::Find(int pointer) const {
    for (const Press& p : presses_)
        if (p.pointer == pointer) return &p;
    return nullptr;
}

PointerRouter::Press* PointerRouter::Find(int pointer) {
    for (Press& p : presses_)
        if (p.pointer == pointer) return &p;
    return nullptr;
}

void PointerRouter::Down(int pointer, Vector2 position, const std::vector<UiNode>& nodes) {
    // Keeps one press per pointer, which Find relies on: a repeated press first releases the old
    // one.
    if (Find(pointer)) Up(pointer, position, nodes);
    const UiNode* hit = Hit(nodes, position);
    Press press;
    press.pointer = pointer;
    press.last = position;
    if (const UiNode* open = OpenList(nodes)) {
        // The list's background is recorded too, with item -1, and its release chooses nothing.
        if (hit && hit->list == open->list) {
            press.list = hit->list;
            press.item = hit->item;
            presses_.push_back(press);
            return;
        }
        // Outside the open list: the press closes it and goes nowhere else, except that a
        // press on the dropdown itself is its own (its click would open the list again).
        if (!hit || hit->object != &open->list->gameObject()) {
            open->list->Hide();
            // Stored without a target so that the finger counts as known. Otherwise ReadInput
            // would see a held finger without a press on the next frame and press whatever lies
            // under the closed list.
            presses_.push_back(press);
            return;
        }
    }
    press.target = Ref<GameObject>(hit ? HandlerFor(hit->object) : nullptr);
    presses_.push_back(press);
    Send(press.target.get(), nodes, pointer, position, Vector2(0), [](PointerHandler& h, const PointerEvent& e) { h.OnPointerDown(e); });
}

void PointerRouter::Move(int pointer, Vector2 position, const std::vector<UiNode>& nodes) {
    Press* p = Find(pointer);
    if (!p || position == p->last) return;
    const Vector2 delta = position - p->last;
    p->last = position;
    Send(p->target.get(), nodes, pointer, position, delta, [](PointerHandler& h, const PointerEvent& e) { h.OnDrag(e); });
}

void PointerRouter::Up(int pointer, Vector2 position, const std::vector<UiNode>& nodes) {
    Press* found = Find(pointer);
    if (!found) return;
    // Copied and erased before any handler runs, so the handlers already see the finger as
    // released.
    const Press p = *found;
    presses_.erase(presses_.begin() + (found - presses_.data()));
    const UiNode* hit = Hit(nodes, position);
    if (p.list) {
        // The release must be on the item that was pressed: down on item 2 and up on item 3
        // chooses nothing and leaves the list open.
        if (hit && hit->list == p.list && hit->item == p.item && p.item >= 0) p.list->Select(p.item);
        return;
    }
    GameObject* target = p.target.get();
    Send(target, nodes, pointer, position, position - p.last, [](PointerHandler& h, const PointerEvent& e) { h.OnPointerUp(e); });
    // The target is checked again because OnPointerUp may have destroyed it. Handlers are
    // compared, not hit objects: a press on a button's label and a release on its image still make
    // a click.
    if (target && p.target && hit && !hit->list && HandlerFor(hit->object) == target)
        Send(target, nodes, pointer, position, Vector2(0), [](PointerHandler& h, const PointerEvent& e) { h.OnPointerClick(e); });
}

void PointerRouter::Hover(Vector2 position, const std::vector<UiNode>& nodes) {
    const UiNode* hit = Hit(nodes, position);
    GameObject* now = hit && !hit->list ? HandlerFor(hit->object) : nullptr;
    // Moving between parts of one control resolves to the same handler, so it sends no exit and
    // enter.
    if (now == hovered_.get()) return;
    GameObject* before = hovered_.get();
    hovered_ = Ref<GameObject>(now);
    // Hovering belongs to no finger, hence pointer -1.
    Send(before, nodes, -1, position, Vector2(0), [](PointerHandler& h, const PointerEvent& e) { h.OnPointerExit(e); });
    Send(now, nodes, -1, position, Vector2(0), [](PointerHandler& h, const PointerEvent& e) { h.OnPointerEnter(e); });
}

void PointerRouter::Cancel(const std::vector<UiNode>& nodes) {
    while (!presses_.empty()) {
        const int pointer = presses_.back().pointer;
        const Vector2 at = presses_.back().last;
        // Released where nothing can be clicked.
        Press& p = presses_.back();
        // A press on a list has no target, so it is dropped without an event.
        Send(p.target.get(), nodes, pointer, at, Vector2(0), [](PointerHandler& h, const PointerEvent& e) { h.OnPointerUp(e); });
        presses_.pop_back();
    }
    Send(hovered_.get(), nodes, -1, mouse_, Vector2(0), [](PointerHandler& h, const PointerEvent& e) { h.OnPointerExit(e); });
    hovered_.reset();
}

void PointerRouter::ReadInput(const std::vector<UiNode>& nodes, float screenHeight) {
    // In a window 720 pixels high, y = 700 from the bottom becomes 20 from the top.
    auto toUi = [screenHeight](Vector2 p) { return Vector2(p.x, screenHeight - p.y); };
    const Vector3 mouse = Input::mousePosition();
    const Vector2 m = toUi(Vector2(mouse.x, mouse.y));
    // Hover follows the mouse once it has moved at all (a touch screen's resting mouse at the
    // corner would otherwise hover whatever sits there).
    if (m != mouse_) mouseSeen_ = true;
    mouse_ = m;
    if (mouseSeen_) Hover(m, nodes);
    const int count = Input::touchCount();
    // Presses whose finger is not in here are released at the end, from the back, because Up
    // erases entries.
    std::vector<int> seen;
    for (int i = 0; i < count; ++i) {
        const Touch t = Input::GetTouch(i);
        const Vector2 p = toUi(t.position);
        seen.push_back(t.fingerId);
        switch (t.phase) {
        case TouchPhase::Began: Down(t.fingerId, p, nodes); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            if (!Find(t.fingerId)) Down(t.fingerId, p, nodes); // pressed before the UI saw it
            else Move(t.fingerId, p, nodes);
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled: Up(t.fingerId, p, nodes); break;
        }
    }
    // A finger the input no longer reports (a new scene reset the input) is let go.
    for (std::size_t i = presses_.size(); i-- > 0;)
        if (std::find(seen.begin(), seen.end(), presses_[i].pointer) == seen.end()) Up(presses_[i].pointer, presses_[i].last, nodes);
}

} // namespace engine::ui
