#pragma once
// How every race camera picks up what it follows: the player's car is spawned by the race after
// the cameras exist, so a camera without a target looks for it again each frame.
#include "platform/core/GameObject.h"

namespace Tolvex {

// Sets an unset `target` to the object tagged "Player", if there is one. True when it was set now.
bool FindPlayerTarget(engine::Ref<engine::GameObject>& target);

// True in a world nothing draws (a headless race): placing cameras and markers is then wasted.
bool Unseen(const engine::Component& component);
// Unseen, and when so the callback now running rests until the world is drawn: for callbacks
// that do nothing else in such a world.
bool RestIfUnseen(engine::Component& component);

} // namespace Tolvex
