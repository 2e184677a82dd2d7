#pragma once
#include "platform/core/Mathf.h"

namespace Tolvex {

// A place on the route and the unit direction the route runs there.
struct RoutePoint {
    engine::Vector3 position{0, 0, 0};
    engine::Vector3 direction{0, 0, 0};
};

} // namespace Tolvex
