#pragma once
// Draws one built circuit as a top-down map with its race marks and a lap profile below.
#include <string>

#include "Canvas.h"
#include "tracks/TrackModel.h"

namespace trackplot {

Canvas PlotTrack(const Tolvex::Tracks::TrackModel& model, int size);
// One line of the docs table: name, title, lap, corners, elevation, banking.
std::string TableRow(const Tolvex::Tracks::TrackModel& model);
std::string TableHeader();

} // namespace trackplot
