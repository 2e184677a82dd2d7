#include "presentation/CarReadout.h"

#include <cmath>

#include "platform/carpackage/CarController.h"
#include "platform/carpackage/CarSettings.h"

namespace Tolvex {

CarReadout ReadCarController(const engine::GameObject& car) {
    CarReadout r;
    // The racing kit's own car and motorbike come first once they exist; the car package's
    // controller overrides them.
    if (const auto* package = car.GetComponent<engine::CarController>()) {
        const engine::CarSettings& settings = engine::CarSettings::Instance();
        r.found = true;
        r.kit = false;
        r.exactSpeed = settings.SpeedInUnits(package->speed);
        r.speed = std::round(r.exactSpeed);
        r.gear = package->currentGear;
        r.unit = settings.unitName();
    }
    return r;
}

} // namespace Tolvex
