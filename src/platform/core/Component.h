#pragma once
// A behaviour attached to a scene object. The engine calls its moments in the loop order of
// the design: Awake and OnEnable at creation (or first activation), Start before the first
// frame it takes part in, FixedUpdate each fixed step, Update and LateUpdate each frame,
// contact callbacks after each physics step, OnDisable and OnDestroy on the way out.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy: the component takes part in
    // the loop.
    bool isActiveAndEnabled() const;

    template <typename T> T* GetComponent() const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T> T* GetComponentInParent() const;

    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    // The registered type name (as scene files write it), or "" for an unregistered type.
    const std::string& typeName() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The loop stops calling these once it has seen that a component does not override them
    // (most do not: a track holds hundreds of markers and nodes). An override must not call
    // the base version.
    virtual void FixedUpdate() { idle_ |= kIdleFixedUpdate; }
    virtual void Update() { idle_ |= kIdleUpdate; }
    virtual void LateUpdate() { idle_ |= kIdleLateUpdate; }
    // Called from inside a loop callback that has nothing to do while nobody draws the world
    // (lamps, name tags, wheel models): the loop stops calling that callback until the world
    // is drawn again. Outside a callback, or in a drawn world, it does nothing.
    void RestWhileUndrawn();
    // Called from inside a loop callback that has nothing to do until the component itself
    // says otherwise: the loop stops calling that callback until Wake. Outside a callback it
    // does nothing.
    void Doze();
    // Back into the loop callbacks it dozed or rested from. Woken during a pass, it still gets
    // its call in that pass if the pass has not yet come to it, as if it had never left.
    void Wake();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    // A camera is about to draw this object's renderer.
    virtual void OnWillRenderObject() {}

    // Counts the components gone that had started a routine: while it stands still, every
    // routine's owner is alive.
    static std::uint64_t routineOwnersGone() { return routineOwnersGone_; }

    // The contact callbacks, one bit each. Contacts come every step and most classes handle
    // none of them, so the physics calls a component only for the ones its class overrides.
    static constexpr std::uint8_t kTriggerEnter = 1, kTriggerStay = 2, kTriggerExit = 4, kCollisionEnter = 8,
                                  kCollisionStay = 16, kCollisionExit = 32, kAllContactCallbacks = 63;
    template <typename T> static constexpr std::uint8_t ContactCallbacksOf();
    // Those of this component's class: all of them unless the class was noted at creation.
    std::uint8_t contactCallbacks() const { return contactCallbacks_; }
    // Notes the class of a component just made as exactly a T.
    template <typename T> static void NoteClass(T& component) { component.contactCallbacks_ = ContactCallbacksOf<T>(); }

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false; // OnEnable ran and OnDisable has not yet
    bool destroyed_ = false;
    bool ranRoutines_ = false; // it ever started a routine: only then has it any to stop
    std::size_t worldIndex_ = 0;
    static constexpr unsigned char kIdleFixedUpdate = 1, kIdleUpdate = 2, kIdleLateUpdate = 4;
    unsigned char idle_ = 0; // the loop callbacks seen not to be overridden
    unsigned char resting_ = 0; // the loop callbacks resting until the world is drawn
    std::uint8_t contactCallbacks_ = kAllContactCallbacks;
    static inline std::uint64_t routineOwnersGone_ = 0;
};

template <typename T> constexpr std::uint8_t Component::ContactCallbacksOf() {
    // &T::f names Component's own f unless T or a class between overrides it; an override out
    // of reach counts as one.
    using Trigger = void (Component::*)(Collider&);
    using Contact = void (Component::*)(const Collision&);
    std::uint8_t mask = 0;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnTriggerEnter), Trigger>; }) mask |= kTriggerEnter;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnTriggerStay), Trigger>; }) mask |= kTriggerStay;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnTriggerExit), Trigger>; }) mask |= kTriggerExit;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnCollisionEnter), Contact>; }) mask |= kCollisionEnter;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnCollisionStay), Contact>; }) mask |= kCollisionStay;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnCollisionExit), Contact>; }) mask |= kCollisionExit;
    return mask;
}

} // namespace engine

#include "platform/core/GameObject.h"

namespace engine {
template <typename T> void GameObject::NoteClass(T& component) { Component::NoteClass(component); }
inline Transform& Component::transform() const { return gameObject_->transform(); }
template <typename T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <typename T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <typename T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <typename T> T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }
} // namespace engine
