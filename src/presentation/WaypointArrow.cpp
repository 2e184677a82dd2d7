/*
 * Shows the arrow while the race runs and eases its heading towards the route node at the racer's
 * current index. Start looks up the Statistics and the arrow; without both, or with an empty path,
 * Update does nothing.
 */
#include "presentation/WaypointArrow.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "presentation/CameraTarget.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"

namespace Tolvex {

void WaypointArrow::Start() {
    _stats = gameObject().GetComponent<Statistics>();
    if (engine::World* world = gameObject().world()) waypointArrow = world->Find("WaypointArrow");
}

void WaypointArrow::Update() {
    if (!waypointArrow || !_stats || _stats->path.empty()) return;
    const RaceManager* race = RaceManager::instance.get();
    const bool running = show && race && race->raceStarted && !race->raceCompleted;
    if (!running) {
        if (waypointArrow->activeSelf()) waypointArrow->SetActive(false);
        return;
    }
    if (!waypointArrow->activeSelf()) waypointArrow->SetActive(true);
    // Checked after the activation above, so the arrow's visibility stays right even when the
    // turning is skipped.
    if (Unseen(*this)) return;
    // A negative node number becomes a huge index here, so the bounds check rejects it too.
    const auto node = static_cast<std::size_t>(_stats->currentNodeNumber);
    if (node >= _stats->path.size() || !_stats->path[node]) return;

    engine::Transform& arrow = waypointArrow->transform();
    const engine::Vector3 toNode = _stats->path[node]->transform().position() - arrow.position();
    const engine::Quaternion look = engine::Quat::LookRotation(toNode);
    // A 0.02 s frame at rotateSpeed 2 blends 4% of the way.
    const engine::Quaternion blended = engine::Quat::Lerp(arrow.rotation(), look, engine::Time::deltaTime() * rotateSpeed);
    arrow.SetEulerAngles(engine::Vector3(0, engine::Quat::Yaw(blended), 0));
}

} // namespace Tolvex
