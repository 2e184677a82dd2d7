#pragma once
// A scene object: name, tag, layer, active flag, a transform and its components. An object
// owns its children; a root is owned by the world (or, detached, by a template or a scene being
// loaded).
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Object.h"

namespace engine {

class Component;
class Transform;
class World;

namespace detail {
// Whether a class is a T is learnt once per class: a failed dynamic_cast compares type names
// all along the hierarchy, and game code looks components up many times a step. A small table
// indexed by the type answers most questions at once (inlined into the callers' loops); the
// list behind it holds every class seen, for the classes that share a slot.
struct TypeAnswer {
    const std::type_info* type;
    bool is;
};
constexpr int kTypeSlotBits = 5;

template <typename T, typename C>
[[gnu::noinline]] TypeAnswer LearnIsA(C* c, const std::type_info* type) {
    thread_local std::vector<TypeAnswer> known;
    auto it = std::find_if(known.begin(), known.end(), [&](const TypeAnswer& k) { return k.type == type; });
    if (it == known.end()) it = known.insert(known.end(), TypeAnswer{type, dynamic_cast<T*>(c) != nullptr});
    return *it;
}

// The component as a T, or null.
template <typename T, typename C> T* ComponentAs(C* c) {
    if (!c) return nullptr;
    thread_local TypeAnswer slots[1 << kTypeSlotBits];
    const std::type_info* type = &typeid(*c);
    // Type records lie side by side, 8-byte aligned; the bits above the alignment spread them.
    TypeAnswer& slot = slots[(reinterpret_cast<std::uintptr_t>(type) >> 3) & ((1u << kTypeSlotBits) - 1)];
    if (slot.type != type) slot = LearnIsA<T>(c, type);
    if (!slot.is) return nullptr;
    if constexpr (requires { static_cast<T*>(c); }) return static_cast<T*>(c);
    else return dynamic_cast<T*>(c);
}
} // namespace detail

class GameObject : public Object {
    // What the per-step walks read (the transform, the way up, the flags, the layer) comes
    // first, in one line as often as the allocator allows; the names come after.
    Transform* transform_ = nullptr;
    GameObject* parent_ = nullptr;
    World* world_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyMarked_ = false;
    bool persistent_ = false;

public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    int layer = 0;
    std::string name;
    std::string tag = "Untagged";

    Transform& transform() const { return *transform_; }
    World* world() const { return world_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(const std::string& t) const { return tag == t; }

    // Adds a component. On an active object that is in the world, Awake and OnEnable run at once.
    template <typename T, typename... Args> T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        NoteClass(*component);
        return static_cast<T&>(AddComponent(std::move(component)));
    }
    Component& AddComponent(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The contact callbacks (Component::kTriggerEnter...) some component of this object handles.
    std::uint8_t contactCallbacks() const { return contactCallbacks_; }
    // The components that handle some contact callback, in their order, each with its callbacks:
    // the physics hands contacts out every step, and reading these instead of every component
    // keeps a crowd's cold component objects untouched. Only the first few are kept at hand;
    // with more, contactListenerCount() is kManyListeners and the caller walks components().
    static constexpr std::size_t kListenersAtHand = 4;
    static constexpr std::uint8_t kManyListeners = 0xff;
    std::uint8_t contactListenerCount() const { return listenerCount_; }
    Component* contactListener(std::size_t i) const { return listeners_[i]; }
    std::uint8_t contactListenerCallbacks(std::size_t i) const { return listenerCallbacks_[i]; }

    template <typename T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = detail::ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <typename T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    // Self first, then descendants in hierarchy order.
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitHierarchy([&](const GameObject& o) {
            if (!found && (includeInactive || o.activeInHierarchy())) found = o.GetComponent<T>();
            return !found;
        });
        return found;
    }
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitHierarchy([&](const GameObject& o) {
            if (includeInactive || o.activeInHierarchy())
                for (auto& c : o.components_)
                    if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
            return true;
        });
        return out;
    }
    template <typename T> T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    // Builds a detached tree (templates, scenes being loaded); objects in the world reparent
    // through Transform::SetParent instead.
    GameObject& AddChild(std::unique_ptr<GameObject> child);

    GameObject* parent() const { return parent_; }
    // Counts every change of any object's parent: while it stands still, every object keeps
    // the parent it had (the physics then need not ask each collider's object).
    static std::uint32_t hierarchyChanges() { return hierarchyChanges_.load(std::memory_order_relaxed); }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    // Depth-first, pre-order, children in their stored order; stop early by returning false.
    template <typename F> bool VisitHierarchy(F&& f) const {
        if (!f(*this)) return false;
        for (auto& c : children_)
            if (!c->VisitHierarchy(f)) return false;
        return true;
    }
    // "Root/Child/Grandchild" from the root of this object's tree.
    std::string Path() const;

    // Marks to survive scene changes (a root object only; a child's root is marked instead).
    bool persistent() const { return persistent_; }

private:
    friend class World;
    friend class Transform;
    friend class Component;

    void AttachChild(std::unique_ptr<GameObject> child, std::size_t index);
    std::unique_ptr<GameObject> DetachChild(GameObject* child);
    void RefreshActiveInHierarchy();
    // After a component left: the callbacks and listeners of those that remain.
    void RecountContactListeners();
    void NoteContactListener(Component& component, std::uint8_t callbacks);

    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::size_t worldIndex_ = 0;
    // Side by side: a contact's delivery reads these and no more of the object's tail.
    std::uint8_t contactCallbacks_ = 0;
    std::uint8_t listenerCount_ = 0;
    std::uint8_t listenerCallbacks_[kListenersAtHand] = {};
    Component* listeners_[kListenersAtHand] = {};
    static inline std::atomic<std::uint32_t> hierarchyChanges_{0};
    // Component::NoteClass, which needs Component complete (Component.h defines this).
    template <typename T> static void NoteClass(T& component);
};

} // namespace engine
