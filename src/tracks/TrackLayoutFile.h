#pragma once
// Circuit layouts as JSON (assets/tracks/<name>.json):
//
//   { "name": "Environment-1", "title": "Harbour Loop", "roadWidth": 12, "runoff": 4,
//     "gridSlots": 12, "ground": "Flat" | "HeightField",
//     "theme": { "ground": "#5a8f3c", "skyTop": "#3a6fc0", "skyHorizon": "#bcd6ee",
//                "fog": "#bcd6ee", "fogDensity": 0.002, "props": "palms" },
//     "nodes": [ [x, z], [x, z, y], [x, z, y, banking], [x, z, y, banking, width], ... ] }
//
// Only "name" and "nodes" are required. Anything unknown or out of range is refused with one
// message naming the file and the key, so a typo never turns into a silently different track.
#include <optional>
#include <string>

#include "tracks/TrackLayout.h"

namespace Tolvex::Tracks {

std::optional<TrackLayout> ParseTrackLayout(const std::string& text, const std::string& source, std::string& error);
std::optional<TrackLayout> LoadTrackLayout(const std::string& path, std::string& error);
// assets/tracks/<name>.json under the given assets folder; empty for a name that is not a plain
// file name (a separator or ".."), which LoadTrackLayout then refuses.
std::string TrackLayoutPath(const std::string& assetsDir, const std::string& name);

} // namespace Tolvex::Tracks
