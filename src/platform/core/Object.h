#pragma once
// Base of everything that lives in a scene, and the weak reference the game holds to it.
// A reference to a destroyed object reads as null instead of dangling, so a component that
// keeps a pointer to a racer, a camera target or a widget never touches freed memory.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object;

struct Lifeline {
    Object* object = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId_; }
    const std::shared_ptr<Lifeline>& lifeline() const { return lifeline_; }
    // False once the object has been removed at the end of the frame of its destruction.
    bool alive() const { return lifeline_->object != nullptr; }
    // How many objects have gone so far: while it stands still, every reference reads as it
    // last did, so a holder may keep what its references gave without reading their lifelines.
    static std::uint64_t goneCount() { return gone_; }

protected:
    void Sever() {
        lifeline_->object = nullptr;
        ++gone_;
    }

private:
    int instanceId_;
    std::shared_ptr<Lifeline> lifeline_;
    static inline std::uint64_t gone_ = 0;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) life_ = p->lifeline();
    }
    template <typename U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return life_ && life_->object ? ptr_ : nullptr; }
    // What the reference was made to point at, gone or not: with Object::goneCount, tells a
    // holder that get() would answer as before.
    const T* target() const { return ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<Lifeline> life_;
};

} // namespace engine
