/*
 * Follows one car along the route and moves a target point ahead of it. Update first places the
 * target from the current estimate, then compares the car with the route point at that estimate
 * and corrects it for the next frame. Awake creates the target and shares it with Statistics;
 * OnDestroy removes it.
 */
#include "race/ProgressTracker.h"

#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "race/WaypointCircuit.h"

namespace Tolvex {

using engine::Vector3;

void ProgressTracker::Awake() {
    engine::World* world = gameObject().world();
    target = &world->CreateGameObject("pt");
    circuit = world->FindObjectOfType<WaypointCircuit>();
    _statistics = GetComponent<Statistics>();
    if (_statistics) _statistics->target = target;
}

void ProgressTracker::Start() {
    if (target) target->name = name() + " Progress Tracker";
}

void ProgressTracker::OnDestroy() {
    if (target) gameObject().world()->Destroy(target.get());
}

void ProgressTracker::Update() {
    RaceManager* race = RaceManager::instance.get();
    WaypointCircuit* route = circuit.get();
    if (!race || !route || !route->HasPath()) return;

    const float dt = engine::Time::deltaTime();
    const Vector3 position = transform().position();
    // Smooths the speed: at a dt of 0.02 it moves 2% of the way to the measured value. A dt of 0
    // would divide by zero.
    if (dt > 0) speed = engine::Mathf::Lerp(speed, engine::Vec::Distance(lastPosition, position) / dt, dt);

    const bool progressDue =
        !progressKnown_ || progressAt_ != progressDistance || progressRoute_ != route || progressRevision_ != route->revision();
    if (target) {
        // The route keeps the last look-up's query fields: those of this frame's last one.
        engine::Transform& t = target->transform();
        t.SetPosition(route->PeekRoutePosition(progressDistance + lookAheadForTargetOffset + lookAheadForTargetFactor * speed, &targetSegment_));
        const float ahead = progressDistance + lookAheadForSpeedOffset + lookAheadForSpeedFactor * speed;
        // GetRoutePoint has to be the frame's last look-up. When the progress point is due it
        // follows below, so the heading only peeks; otherwise the heading makes that call.
        const Vector3 heading =
            (progressDue ? route->PeekRoutePoint(ahead, &headingSegment_) : route->GetRoutePoint(ahead, &headingSegment_)).direction;
        t.SetRotation(engine::Quat::LookRotation(heading));
    }

    if (progressDue) {
        progressPoint_ = route->GetRoutePoint(progressDistance, &progressSegment_);
        progressKnown_ = true;
        progressAt_ = progressDistance;
        progressRoute_ = route;
        progressRevision_ = route->revision();
    }
    const Vector3 delta = progressPoint_.position - position;
    const float along = engine::Vec::Dot(delta, progressPoint_.direction);
    // A negative value means the car has passed the point: 4 metres past adds 2. From 0 to 5 the
    // estimate rests.
    if (along < 0) progressDistance += engine::Vec::Magnitude(delta) * 0.5f;
    else if (along > 5) progressDistance -= engine::Vec::Magnitude(delta) * 0.5f;
    lastPosition = position;

    const Statistics* stats = _statistics.get();
    if (stats && stats->finishedRace) {
        raceCompletion = 100;
    } else if (!stats || !stats->knockedOut) {
        // With 2 laps of 1000, a distance of 500 gives 25 percent. A knocked-out racer keeps its
        // last value.
        const float lapLength = route->Length() * static_cast<float>(race->totalLaps);
        if (lapLength > 0) raceCompletion = progressDistance / lapLength * 100;
    }
    raceCompletion = engine::Mathf::Round(raceCompletion * 100) / 100;
}

} // namespace Tolvex
