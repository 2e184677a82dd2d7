/*
 * Keeps a local position, rotation and scale, and derives world values by walking up the parents.
 * World setters convert their argument into the parent's space and end in the local setters, which
 * store it and then call Changed(). Parent and child links belong to the GameObject tree, so
 * reparenting, lookup and sibling order go through it. RememberedPosition reuses a world position
 * for as long as its change counts or the versions along the parent chain still match.
 */
#include "platform/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace engine {

// A watched transform that ends may be followed by another at its address.
Transform::~Transform() {
    if (watchers_) CountChange();
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Changed();
}
void Transform::SetLocalRotation(Quaternion q) {
    // Kept at unit length, so repeated products from Rotate don't drift.
    localRotation_ = glm::normalize(q);
    Changed();
}
void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    Changed();
}
Vector3 Transform::localEulerAngles() const { return Quat::ToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(Vector3 d) { SetLocalRotation(Quat::Euler(d)); }

Transform& Transform::root() const {
    const Transform* t = this;
    while (Transform* p = t->parent()) t = p;
    return const_cast<Transform&>(*t);
}

Vector3 Transform::eulerAngles() const { return Quat::ToEuler(rotation()); }

// Multiplies scales axis by axis and ignores the rotations between: parent (2,1,1) and child
// (3,1,1) give (6,1,1) even if the child is turned.
Vector3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(Vector3 p) {
    Transform* par = parent();
    SetLocalPosition(par ? par->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion q) {
    Transform* par = parent();
    // Solves parent * local = world for the local rotation.
    SetLocalRotation(par ? Quat::Inverse(par->rotation()) * q : q);
}

void Transform::SetEulerAngles(Vector3 d) { SetRotation(Quat::Euler(d)); }

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
}


void Transform::SetForward(Vector3 direction) { SetRotation(Quat::LookRotation(direction, Vector3(0, 1, 0))); }

glm::mat4 Transform::localToWorldMatrix() const {
    // Applied right to left: scale, then rotation, then translation; the parent's matrix goes on
    // the left for the same reason.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::toMat4(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    Transform* p = parent();
    return p ? p->localToWorldMatrix() * local : local;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 inParent = LocalToParent(local);
    Transform* p = parent();
    return p ? p->TransformPoint(inParent) : inParent;
}

// Undoes the outermost parent first, then each level down to this one. Without rotations, a parent
// at x 10 with scale 2 and a child at x 1 with scale 1 take world x 14 to (14 - 10) / 2 = 2, then
// to 2 - 1 = 1.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Transform* p = parent();
    Vector3 inParent = p ? p->InverseTransformPoint(world) : world;
    Vector3 v = Quat::Inverse(localRotation_) * (inParent - localPosition_);
    // An axis scaled to zero has no inverse; it yields 0 instead of infinity or NaN.
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(v.x, localScale_.x), safeDiv(v.y, localScale_.y), safeDiv(v.z, localScale_.z)};
}

Vector3 Transform::TransformDirection(Vector3 local) const { return rotation() * local; }
Vector3 Transform::InverseTransformDirection(Vector3 world) const { return Quat::Inverse(rotation()) * world; }

Vector3 Transform::TransformVector(Vector3 local) const {
    // Subtracting the transformed origin cancels the translation but keeps rotation and scale,
    // whereas TransformDirection only rotates.
    return TransformPoint(local) - TransformPoint(Vector3(0, 0, 0));
}

Vector3 Transform::InverseTransformVector(Vector3 world) const {
    return InverseTransformPoint(world) - InverseTransformPoint(Vector3(0, 0, 0));
}

void Transform::Translate(Vector3 delta, Space space) {
    // Self turns the delta without scaling it, so its length is in world units.
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulerDegrees, Space space) {
    Quaternion q = Quat::Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes; on the left, as below, about the
    // world's.
    if (space == Space::Self) SetLocalRotation(localRotation_ * q);
    else SetRotation(q * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    Quaternion q = Quat::AngleAxis(degrees, axis);
    // Swings the offset from the point: x 3 turned 180 degrees about a vertical axis through x 1
    // lands at x -1.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
    Vector3 d = worldPoint - position();
    // A target within about 1e-6 of the position gives no usable direction, so the rotation is
    // left alone.
    if (Vec::SqrMagnitude(d) > 1e-12f) SetRotation(Quat::LookRotation(d, worldUp));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent()) return;
    if (newParent && (newParent == this || newParent->IsChildOf(*this))) return; // would make a cycle
    // Read before reparenting, since afterwards they would be computed through the new parent.
    // Scale is not compensated, so the world size may change.
    const Vector3 p = position();
    const Quaternion r = rotation();
    if (World* w = gameObject().world()) w->Reparent(gameObject(), newParent ? &newParent->gameObject() : nullptr);
    if (worldPositionStays) {
        SetPosition(p);
        SetRotation(r);
    }
    // Needed even when the local values are untouched, because a new parent alone moves the object
    // in the world.
    Changed();
}

int Transform::childCount() const { return static_cast<int>(gameObject().children().size()); }

Transform* Transform::GetChild(int index) const {
    auto& c = gameObject().children();
    if (index < 0 || index >= static_cast<int>(c.size())) return nullptr;
    return &c[static_cast<std::size_t>(index)]->transform();
}

// Descends one direct child per "/" segment, taking the first with that name; an empty path
// returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto& c : t->gameObject().children())
            if (c->name == part) {
                next = &c->transform();
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
    GameObject* p = gameObject().parent();
    if (!p) return 0;
    auto& c = p->children();
    for (std::size_t i = 0; i < c.size(); ++i)
        if (c[i].get() == &gameObject()) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject* p = gameObject().parent();
    if (!p) return;
    auto self = p->DetachChild(&gameObject());
    // The index is applied after this child has been taken out, so it counts only the other
    // siblings; negatives become 0.
    p->AttachChild(std::move(self), static_cast<std::size_t>(std::max(index, 0)));
}

// Counts a transform as its own child.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == &ancestor) return true;
    return false;
}

Vector3 RememberedPosition::Of(const Transform& t) {
    const std::uint32_t changes = Transform::rememberedChanges_.load(std::memory_order_relaxed);
    const std::uint32_t hierarchy = GameObject::hierarchyChanges();
    // Quick path: same transform and neither count has moved, so the chain need not be walked.
    if (links_ > 0 && chain_[0] == &t && changes == changes_ && hierarchy == hierarchy_) return position_;
    changes_ = changes;
    hierarchy_ = hierarchy;
    int links = 0;
    bool same = links_ > 0;
    for (const Transform* p = &t; p; p = p->parent(), ++links) {
        // A chain longer than kDepth can't be stored; clearing links_ forces the next call to walk
        // again.
        if (links == kDepth) {
            links_ = 0;
            return t.position();
        }
        // Marks every link as watched, which is why the walk goes on even after a mismatch.
        p->watchers_ |= Transform::kRemembered;
        same = same && links < links_ && chain_[links] == p && versions_[links] == p->version();
    }
    // Comparing lengths catches a chain that got shorter, such as a child detached from its
    // parent.
    if (same && links == links_) return position_;
    links = 0;
    for (const Transform* p = &t; p; p = p->parent(), ++links) {
        chain_[links] = p;
        versions_[links] = p->version();
    }
    links_ = links;
    position_ = t.position();
    return position_;
}

} // namespace engine
