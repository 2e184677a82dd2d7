#pragma once
// A checkpoint volume on the track: a speed trap, or a gate that adds time to the budget.
// The racer that enters it counts it (Statistics reacts to the volume).
#include "platform/core/Component.h"
#include "race/CheckpointType.h"

namespace Tolvex {

class Checkpoint : public engine::Component {
public:
    CheckpointType checkpointType = CheckpointType::Speedtrap;
    float timeToAdd = 10;
};

} // namespace Tolvex
