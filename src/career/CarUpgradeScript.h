#pragma once
// Gives a career car its stored top-speed rating as its maximum speed when the car is created,
// so that garage upgrades reach the race.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class CarController;
}

class CarUpgradeScript : public engine::Component {
public:
    std::string carName; // the car's name in the catalogue
    engine::Ref<engine::CarController> carController;

    void Awake() override;
    void LoadData();
};
