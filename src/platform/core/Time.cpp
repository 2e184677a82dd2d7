/*
 * Reads and sets the clocks of the current world, or of a file-local state while no world is
 * current. The state is looked up again on every access, so results follow a change of world.
 */
#include "platform/core/Time.h"

#include <algorithm>

#include "platform/core/World.h"

namespace engine {
namespace {
TimeState fallback;
TimeState& T() {
    World* w = World::Current();
    return w ? w->time() : fallback;
}
} // namespace

float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::unscaledDeltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
// Zero and negative steps become 0.0001, so the step stays above zero.
void Time::SetFixedDeltaTime(float s) { T().fixedDeltaTime = std::max(s, 0.0001f); }
float Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(float s) { T().timeScale = std::clamp(s, 0.0f, 100.0f); }
float Time::maximumDeltaTime() { return T().maximumDeltaTime; }
// Switches clocks under the same flag as deltaTime(), so the two agree inside a fixed step.
float Time::time() { return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time); }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::fixedTime() { return static_cast<float>(T().fixedTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(T().unscaledTime); }
long long Time::frameCount() { return T().frameCount; }

} // namespace engine
