#pragma once
// The few things the race logic asks of a car's physics: how fast it moves, stopping it, and
// who touched what. Kept in one place so the race rules work the same on a simulated car and
// on a car moved by a replay or a test (no body: the caller's measured velocity is used).
#include "platform/core/GameObject.h"
#include <string_view>

#include "platform/core/Mathf.h"

namespace engine {
class Collider;
struct Collision;
} // namespace engine

namespace Tolvex::RacerBody {

// The body's velocity when the car has one, else `measured`.
engine::Vector3 Velocity(const engine::GameObject& car, engine::Vector3 measured);
// Zeroes linear and angular velocity of the car's body, if it has one.
void Stop(engine::GameObject& car);
// The object a collider sits on.
engine::GameObject* ObjectOf(engine::Collider& collider);
// Speed of the other party relative to the receiver at first contact.
float ImpactSpeed(const engine::Collision& collision);

} // namespace Tolvex::RacerBody

namespace Tolvex::RacerBody {
// The physics layer of that name ("Default" 0 and "IgnoreCollision" 1 are always there).
int LayerNamed(std::string_view name);
} // namespace Tolvex::RacerBody
