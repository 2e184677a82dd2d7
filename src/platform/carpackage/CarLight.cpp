/*
 * Fades a lamp up or down each update, towards the state isOn reads from the car controller that
 * Awake looked up; without a controller the lamp counts as off.
 */
#include "platform/carpackage/CarLight.h"

#include "platform/carpackage/CarController.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace engine {

void CarLight::Awake() { car_ = GetComponentInParent<CarController>(); }

bool CarLight::isOn() const {
    const CarController* car = car_.get();
    if (!car) return false;
    switch (lightType) {
    case CarLightType::HeadLight: return car->lowBeamHeadLightsOn;
    // Unless the car's direction is forward, the throttle input takes the brake's part here.
    case CarLightType::BrakeLight: return (car->direction > 0 ? car->brakeInput : car->throttleInput) > 0.1f;
    case CarLightType::ReverseLight: return car->direction < 0;
    }
    return false;
}

void CarLight::Update() {
    // Only what is drawn glows: a world nobody sees leaves the lamps as they are.
    if (const World* world = gameObject().world(); world && !world->drawn()) {
        RestWhileUndrawn();
        return;
    }
    const float target = isOn() ? 1.0f : 0.0f;
    // A full fade takes `inertia` seconds: 0.02 s at 0.1 moves it by 0.2. Zero switches at once.
    const float step = inertia > 0 ? Time::deltaTime() / inertia : 1.0f;
    intensity_ = Mathf::MoveTowards(intensity_, target, step);
}

} // namespace engine
