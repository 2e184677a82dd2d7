#pragma once
// A lamp of a package car. Its intensity follows the car: headlights the car's light switch,
// brake lights the brake pedal, reverse lights the reverse gear. The renderer reads intensity.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {

class CarController;

enum class CarLightType { HeadLight = 0, BrakeLight = 1, ReverseLight = 2 };

class CarLight final : public Component {
public:
    CarLightType lightType = CarLightType::HeadLight;
    float inertia = 0.1f; // seconds to fade on or off

    float intensity() const { return intensity_; }
    bool isOn() const;

    void Awake() override;
    void Update() override;

private:
    Ref<CarController> car_;
    float intensity_ = 0;
};

} // namespace engine
