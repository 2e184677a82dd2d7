#pragma once
#include "app/RunReport.h"

namespace tolvex::app {

// Adds the race's part of a headless report: the race state, the settings after set-up, every
// racer in rank order, and the texts the HUD showed. Nothing is added when the run ends in a
// scene without a race.
void AddRaceSections(RunReport& report);

} // namespace tolvex::app
