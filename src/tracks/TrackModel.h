#pragma once
// A whole circuit built from its layout: the one call scenes, tools and tests make.
#include <string>
#include <vector>

#include "tracks/TrackPlacements.h"

namespace Tolvex::Tracks {

struct TrackModel {
    TrackLayout layout;
    Centreline centreline;
    TrackAnalysis analysis;
    TrackSurfaces surfaces;
    TrackGround ground;
    TrackPlacements placements;

    float LapLength() const { return centreline.length(); }
    float ElevationRange() const; // highest minus lowest point of the centre line
    float MaxBanking() const;     // degrees
};

TrackModel BuildTrack(const TrackLayout& layout);

// What is wrong with a built circuit, one sentence each; empty when it is sound. A circuit with
// problems still builds (a race can run on it), but cars may leave it or the race may not be
// able to count its laps.
std::vector<std::string> FindProblems(const TrackModel& model);

} // namespace Tolvex::Tracks
