#pragma once
// Forces a package car adds to its body each physics step besides the tyres: air drag,
// downforce, anti-roll bars, and the driving aids of its handling preset.
#include <array>

namespace engine {

class CarController;
class WheelCollider;
class WheelMounts;
struct BehaviorType;

class CarAssists {
public:
    // `wheels`: the car's, front left, front right, rear left, rear right, as its step has them;
    // `mounts`: the car's record of how they hang, brought up to date here.
    static void Apply(CarController& car, const BehaviorType& aids, float handbrake,
                      const std::array<WheelCollider*, 4>& wheels, WheelMounts& mounts);
};

} // namespace engine
