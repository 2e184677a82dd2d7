/*
 * Caches how four wheels hang from one car, rereading their transforms only when something may
 * have changed.
 */
#include "platform/carpackage/WheelMounts.h"

#include "platform/core/Transform.h"
#include "platform/physics/WheelCollider.h"

namespace engine {

void WheelMounts::Refresh(const Transform& car, const std::array<WheelCollider*, 4>& wheels) {
    const std::uint32_t changes = Transform::watchedChanges();
    // The wheel pointers are compared too, since swapping a wheel need not touch a watched
    // transform. The car is not compared, so a record must stay with one car.
    if (known_ && changes == seenChanges_ && wheels == wheels_) return;
    for (int i = 0; i < 4; ++i) {
        // A missing wheel only loses this flag; its position and scale keep their old values.
        onCar_[i] = false;
        if (!wheels[i]) continue;
        // Watched from now on: moving or re-hanging the wheel counts as a change.
        const Transform& t = wheels[i]->transform();
        t.Watch();
        onCar_[i] = t.parent() == &car && t.localRotation() == Quaternion(1, 0, 0, 0);
        localPosition_[i] = t.localPosition();
        localScale_[i] = t.localScale();
    }
    wheels_ = wheels;
    seenChanges_ = changes;
    known_ = true;
}

} // namespace engine
