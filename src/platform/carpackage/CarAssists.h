#pragma once
// Forces a package car adds to its body each physics step besides the tyres: air drag,
// downforce, anti-roll bars, and the driving aids of its handling preset.
namespace engine {

class CarController;
struct BehaviorType;

class CarAssists {
public:
    static void Apply(CarController& car, const BehaviorType& aids, float handbrake);
};

} // namespace engine
