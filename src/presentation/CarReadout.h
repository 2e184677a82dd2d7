#pragma once
// What the speedometer shows of the player's car, from whichever controller drives it.
#include <string>

#include "platform/core/GameObject.h"

namespace Tolvex {

struct CarReadout {
    bool found = false;
    bool kit = false;        // the racing kit's own car or motorbike (they carry the nitro bar)
    float speed = 0;         // as the screen shows it (the car package's is rounded)
    float exactSpeed = 0;    // unrounded, for the needle and the dashboard text
    int gear = 0;
    float nitro = 0;
    std::string unit;
};

// The car's controllers are asked in the HUD's order, a later one overriding an earlier one.
CarReadout ReadCarController(const engine::GameObject& car);

} // namespace Tolvex
