#pragma once
#include "platform/core/Component.h"

namespace Tolvex {

// A volume inside which computer drivers slow to `targetSpeed`.
class Brakezone : public engine::Component {
public:
    float targetSpeed = 50;
};

} // namespace Tolvex
