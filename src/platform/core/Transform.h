#pragma once
// Position, rotation and scale of a scene object relative to its parent, and the hierarchy
// operations. World values are derived from the parent chain on demand; hierarchies in the
// game are shallow, so nothing is cached. The readers most called per step are inline: a root
// object (every car) answers from its own values without a call.
#include <atomic>
#include <cstdint>
#include <string_view>

#include <glm/mat4x4.hpp>

#include "platform/core/Component.h"
#include "platform/core/Mathf.h"

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
public:
    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalPosition(Vector3 p);
    void SetLocalRotation(Quaternion q);
    void SetLocalScale(Vector3 s);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(Vector3 degrees);

    Vector3 position() const {
        const Transform* p = parent();
        return p ? p->TransformPoint(localPosition_) : localPosition_;
    }
    Quaternion rotation() const {
        const Transform* p = parent();
        return p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
    }
    Vector3 eulerAngles() const;
    Vector3 lossyScale() const;
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetEulerAngles(Vector3 degrees);
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
    Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
    Vector3 up() const { return rotation() * Vector3(0, 1, 0); }
    // Turns the object so that its forward axis points along `direction`.
    void SetForward(Vector3 direction);

    Vector3 TransformPoint(Vector3 local) const;
    // The first step of TransformPoint: `local` in the parent's space. Lets a caller see that
    // two points would land on the same world point without working either out.
    Vector3 LocalToParent(Vector3 local) const { return localPosition_ + localRotation_ * (localScale_ * local); }
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const;
    Vector3 InverseTransformDirection(Vector3 world) const;
    Vector3 TransformVector(Vector3 local) const;
    Vector3 InverseTransformVector(Vector3 world) const;
    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;

    void Translate(Vector3 delta, Space space = Space::Self);
    void Rotate(Vector3 eulerDegrees, Space space = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float degrees);
    void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3(0, 1, 0));

    Transform* parent() const {
        GameObject* p = gameObject().parent();
        return p ? &p->transform() : nullptr;
    }
    Transform& root() const;
    // Moves this object under `parent` (or to the root of its world when null) at the end of
    // the new parent's children. With worldPositionStays the world pose is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    // A child by name, or a path of names joined by "/".
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const Transform& ancestor) const;

    // Rises on every change of this transform's own values (physics uses it to notice teleports).
    std::uint32_t version() const { return version_; }
    // The physics watches the transforms its still colliders hang from, and a change of any
    // watched transform counts here: while the count stands still, none of them moved.
    void Watch() const { watchers_ |= kStill; }
    static std::uint32_t watchedChanges() { return watchedChanges_.load(std::memory_order_relaxed); }
    // Its bodies follow the transforms they hang from likewise: while this count stands still,
    // no body was moved by anything but the physics.
    void Follow() const { watchers_ |= kBody; }
    static std::uint32_t followedChanges() { return followedChanges_.load(std::memory_order_relaxed); }

    ~Transform() override;

private:
    friend class RememberedPosition;
    void Changed() {
        ++version_;
        if (watchers_) [[unlikely]] CountChange();
    }
    void CountChange() const {
        if (watchers_ & kStill) watchedChanges_.fetch_add(1, std::memory_order_relaxed);
        if (watchers_ & kBody) followedChanges_.fetch_add(1, std::memory_order_relaxed);
        if (watchers_ & kRemembered) rememberedChanges_.fetch_add(1, std::memory_order_relaxed);
    }

    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    std::uint32_t version_ = 0;
    static constexpr std::uint8_t kStill = 1, kBody = 2, kRemembered = 4;
    mutable std::uint8_t watchers_ = 0;
    static inline std::atomic<std::uint32_t> watchedChanges_{0};
    static inline std::atomic<std::uint32_t> followedChanges_{0};
    // Changes and ends of the transforms a RememberedPosition hangs from.
    static inline std::atomic<std::uint32_t> rememberedChanges_{0};
};

// A world position remembered for a transform that seldom moves (a route's nodes): worked out
// again only when the transform or one of its parents has changed, or been swapped, since.
// While no remembered transform has changed or ended and no object has changed parent, the
// answer stands without a look at the chain.
class RememberedPosition {
public:
    Vector3 Of(const Transform& t);

private:
    static constexpr int kDepth = 8; // deeper chains are simply worked out every time
    // The quick answer reads only the first 32 bytes: the counts, the position and chain_[0].
    int links_ = 0; // 0: nothing remembered
    std::uint32_t changes_ = 0, hierarchy_ = 0; // the counts when the chain was last checked
    Vector3 position_{0, 0, 0};
    const Transform* chain_[kDepth] = {};
    std::uint32_t versions_[kDepth] = {};
};

} // namespace engine
