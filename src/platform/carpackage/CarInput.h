#pragma once
// Where a car that is not driven by someone else gets the player's controls. The input layer
// installs a provider (keyboard, gamepad, on-screen controls as the settings choose); without
// one, a player car keeps whatever its input fields hold, which is how scripted headless runs
// drive it.
namespace engine {

class CarController;

struct CarInputs {
    float throttle = 0;  // 0..1
    float brake = 0;     // 0..1
    float steer = 0;     // -1 (left) .. 1 (right)
    float handbrake = 0; // 0..1
    float boost = 1;     // 1 idle; above 1 multiplies the engine torque while nitro lasts
};

class CarInputProvider {
public:
    virtual ~CarInputProvider() = default;
    // Fills `inputs` for `car` once per physics step; fields left alone keep the car's values.
    virtual void ReadInputs(const CarController& car, CarInputs& inputs) = 0;
};

class CarPlayerInput {
public:
    // The caller keeps ownership; nullptr removes the provider.
    static void SetProvider(CarInputProvider* provider);
    static CarInputProvider* Provider();
};

} // namespace engine
