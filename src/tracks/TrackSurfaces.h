#pragma once
// Everything a car can touch along the lap: the road, the verges out to the barriers, the
// kerbs on the outside of corners, and the barriers themselves.
#include <vector>

#include "tracks/TrackAnalysis.h"
#include "tracks/TrackMesh.h"

namespace Tolvex::Tracks {

enum class Side { Left = -1, Right = 1 };

struct KerbRun {
    float start = 0, end = 0; // distances; `end` may run past the lap length
    Side side = Side::Left;
};

// A straight piece of wall. Runs of nearly collinear samples share one box, so a long
// straight is a handful of boxes rather than hundreds.
struct BarrierBox {
    engine::Vector3 centre;
    engine::Quaternion rotation; // forward along the wall, up vertical
    engine::Vector3 size;        // thickness (x), height (y), length (z)
    Side side = Side::Left;
};

struct TrackSurfaces {
    TrackMesh road;
    TrackMesh verges; // both sides, from the road edge to the barrier
    TrackMesh kerbs;
    std::vector<KerbRun> kerbRuns;
    std::vector<BarrierBox> barriers;
    // Per sample: the road edges and the inner faces of the barriers, on the surface.
    std::vector<engine::Vector3> leftEdge, rightEdge, leftBarrier, rightBarrier;

    static TrackSurfaces Of(const TrackLayout& layout, const Centreline& line, const TrackAnalysis& analysis);
};

inline constexpr float kKerbWidth = 1.2f;
inline constexpr float kKerbLift = 0.04f;
inline constexpr float kKerbBlock = 2.f; // length of one red or white block

// The lateral position of the barrier's inner face on one side of sample s.
float BarrierOffset(const TrackLayout& layout, const CentrelineSample& s);

} // namespace Tolvex::Tracks
