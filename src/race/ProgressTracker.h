#pragma once
// Each racer's estimate of how far along the route it has come. The estimate creeps toward
// the car by half the gap each frame, so it never jumps across a shortcut, and it drives a
// look-ahead target point that the AI steers at and the statistics tick nodes off with.
#include "platform/core/Component.h"
#include "platform/core/Mathf.h"
#include "race/RoutePoint.h"

namespace Tolvex {

class WaypointCircuit;
class Statistics;

class ProgressTracker : public engine::Component {
public:
    engine::Ref<WaypointCircuit> circuit;
    float lookAheadForTargetOffset = 20;
    float lookAheadForTargetFactor = 0.1f;
    float lookAheadForSpeedOffset = 20;
    float lookAheadForSpeedFactor = 0.5f;
    engine::Ref<engine::GameObject> target;
    engine::Ref<Statistics> _statistics;
    float progressDistance = 0;
    float raceCompletion = 0;
    engine::Vector3 lastPosition{0, 0, 0};
    float speed = 0;

    const RoutePoint& progressPoint() const { return progressPoint_; }
    void progressPoint(const RoutePoint& p) {
        progressPoint_ = p;
        progressKnown_ = false;
    }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    RoutePoint progressPoint_;
    // Where on the route each of the three look-ups found itself last frame.
    int targetSegment_ = 0, headingSegment_ = 0, progressSegment_ = 0;
    // The estimate stands still whenever the car is a little behind its point, which is most
    // frames: the point is then the one already found, on the same route.
    bool progressKnown_ = false;
    float progressAt_ = 0;
    const WaypointCircuit* progressRoute_ = nullptr;
    unsigned progressRevision_ = 0;
};

} // namespace Tolvex
