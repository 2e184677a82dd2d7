#pragma once
#include "platform/core/Component.h"

namespace Tolvex {

// Marks the parent of a track's checkpoints.
class CheckpointContainer : public engine::Component {};

} // namespace Tolvex
