/*
 * Keeps the object tree, each object's components and the facts derived from them. An object owns
 * its children and components, and parent links point back up without owning. Changes of activity
 * run down the tree before the world hears of them, and added components are entered in the
 * contact listener list before the world gets them. Each attach or detach moves a shared counter
 * by which others notice that parents changed.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->gameObject_ = this;
    // Without this the transform would keep the default mask of all contact callbacks, and a later
    // recount would list it as a listener.
    Component::NoteClass(*t);
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children first, then components, so that nothing below outlives what it points up to.
    children_.clear();
    components_.clear();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    const bool before = activeInHierarchy_;
    activeSelf_ = active;
    RefreshActiveInHierarchy();
    // The world hears only of a change in effect: switching on a child below an inactive parent
    // changes activeSelf_ alone.
    if (world_ && before != activeInHierarchy_) world_->ActivationChanged(*this, activeInHierarchy_);
}

void GameObject::RefreshActiveInHierarchy() {
    // Reads the parent's stored result, so the parent must be up to date first; the recursion runs
    // top down for that reason.
    activeInHierarchy_ = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    for (auto& c : children_) c->RefreshActiveInHierarchy();
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component& ref = *component;
    // Must precede ComponentAdded, which may run Awake, and Awake may ask for the object or its
    // transform.
    ref.gameObject_ = this;
    components_.push_back(std::move(component));
    NoteContactListener(ref, ref.contactCallbacks_);
    if (world_) world_->ComponentAdded(ref);
    return ref;
}

void GameObject::NoteContactListener(Component& component, std::uint8_t callbacks) {
    if (!callbacks) return;
    contactCallbacks_ |= callbacks;
    if (listenerCount_ == kManyListeners) return;
    // The fifth listener doesn't fit: the count becomes kManyListeners and stays so until a
    // recount, while the combined mask goes on growing.
    if (listenerCount_ == kListenersAtHand) {
        listenerCount_ = kManyListeners;
        return;
    }
    listeners_[listenerCount_] = &component;
    listenerCallbacks_[listenerCount_] = callbacks;
    ++listenerCount_;
}

void GameObject::RecountContactListeners() {
    contactCallbacks_ = 0;
    listenerCount_ = 0;
    for (auto& c : components_) NoteContactListener(*c, c->contactCallbacks_);
}

void GameObject::AttachChild(std::unique_ptr<GameObject> child, std::size_t index) {
    child->parent_ = this;
    hierarchyChanges_.fetch_add(1, std::memory_order_relaxed);
    // An index past the end appends.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

// Passes ownership to the caller, or returns null if the object is not a direct child. Active
// flags are left as they were.
std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<GameObject> out = std::move(*it);
    children_.erase(it);
    out->parent_ = nullptr;
    hierarchyChanges_.fetch_add(1, std::memory_order_relaxed);
    return out;
}

GameObject& GameObject::AddChild(std::unique_ptr<GameObject> child) {
    GameObject& ref = *child;
    AttachChild(std::move(child), children_.size());
    // Only after attaching, because the refresh reads the new parent's flag.
    ref.RefreshActiveInHierarchy();
    return ref;
}

std::string GameObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name : name;
}

} // namespace engine
