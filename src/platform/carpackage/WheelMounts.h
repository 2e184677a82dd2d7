#pragma once
// How a car's four wheels hang from it: whether each hangs straight from the car and where,
// as its transform has it. The car's aids ask every step; the wheels' transforms are watched,
// so the answers are read from them again only after a watched transform has changed.
#include <array>
#include <cstdint>

#include "platform/core/Mathf.h"

namespace engine {

class Transform;
class WheelCollider;

class WheelMounts {
public:
    // Brings the record up to date for the wheels (front left, front right, rear left, rear
    // right; null where missing) of the car whose transform is `car`.
    void Refresh(const Transform& car, const std::array<WheelCollider*, 4>& wheels);

    // The wheel's parent is the car and it has no turn of its own (whether the car itself sits
    // at the root of its scene is the caller's to ask).
    bool onCar(int i) const { return onCar_[i]; }
    Vector3 localPosition(int i) const { return localPosition_[i]; }
    Vector3 localScale(int i) const { return localScale_[i]; }

private:
    std::array<WheelCollider*, 4> wheels_{};
    std::uint32_t seenChanges_ = 0;
    bool known_ = false;
    bool onCar_[4] = {};
    Vector3 localPosition_[4] = {};
    Vector3 localScale_[4] = {};
};

} // namespace engine
