#pragma once
// The car catalogue of the menu scene: car templates and their specs, parallel by index. The
// index is the car index of the profile ("CurrentCar", "IsEnoughFuel" + index).
#include <vector>

#include "career/CarSpecs.h"
#include "platform/core/Component.h"

namespace Manager {

class VehiclesManager : public engine::Component {
public:
    static inline engine::Ref<VehiclesManager> instance;

    std::vector<engine::Ref<engine::GameObject>> cars;
    std::vector<CarSpecs> carSpecs;

    void Awake() override;
};

} // namespace Manager
