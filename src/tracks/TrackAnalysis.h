#pragma once
// Reads a centre line the way a driver does: where the corners and straights are, how tight,
// and how fast a car can take each metre of it. Brake zones, nitro zones, checkpoint budgets and
// the documents all come from this one reading.
#include <vector>

#include "tracks/Centreline.h"

namespace Tolvex::Tracks {

enum class CornerKind { Sweeper = 0, Bend = 1, Hairpin = 2 };

struct Corner {
    float start = 0, apex = 0, end = 0; // distances along the line
    float minRadius = 0;                // metres
    float turn = 0;                     // degrees, positive to the right
    CornerKind kind = CornerKind::Bend;
    bool chicane = false; // one half of a quick left-right or right-left
};

struct Straight {
    float start = 0, end = 0; // `end` may exceed the lap length when it runs over the line
    float Length() const { return end - start; }
};

// A reference car: roughly what the quicker cars of the game can do, enough to tell a corner
// that needs braking from one taken flat out.
struct CarEnvelope {
    float topSpeed = 62;    // m/s
    float lateralGrip = 9.5f; // m/s^2 on a flat road
    float braking = 8;      // m/s^2
    float acceleration = 3.5f; // m/s^2, averaged over the useful speed range
};

// What the computer drivers can hold: they arrive faster than the reference car (the quickest
// stock cars), and corner with less grip, because they take no racing line (they wander across
// the road) and pull out of a corner as soon as nothing holds them back.
inline constexpr CarEnvelope kDriverEnvelope{66, 9.0f, 8.5f, 4};

struct TrackAnalysis {
    std::vector<Corner> corners;
    std::vector<Straight> straights;
    std::vector<float> speed; // m/s at each sample
    std::vector<float> grip;  // m/s at each sample: the corner's own limit, before braking into it
    float lapTime = 0;        // seconds for the reference car, flying lap

    static TrackAnalysis Of(const Centreline& line, const CarEnvelope& car = {});
    int HairpinCount() const;
    int ChicaneCount() const; // pairs
    int SweeperCount() const;
    // Seconds the reference car takes from distance a to distance b, going forward.
    float TimeBetween(const Centreline& line, float a, float b) const;
};

inline constexpr float kStraightCurvature = 1.f / 400.f; // a radius above 400 m counts as straight
inline constexpr float kCornerCurvature = 1.f / 300.f;

} // namespace Tolvex::Tracks
