#include "presentation/CarReadout.h"

namespace Tolvex {

CarReadout ReadCarController(const engine::GameObject&) {
    // The kit car, the kit motorbike and the car package's controller report here once they
    // exist; a car without a controller shows nothing new.
    return {};
}

} // namespace Tolvex
