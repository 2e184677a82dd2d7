#pragma once
// How every race camera picks up what it follows: the player's car is spawned by the race after
// the cameras exist, so a camera without a target looks for it again each frame.
#include "platform/core/GameObject.h"

namespace Tolvex {

// Sets an unset `target` to the object tagged "Player", if there is one. True when it was set now.
bool FindPlayerTarget(engine::Ref<engine::GameObject>& target);

} // namespace Tolvex
