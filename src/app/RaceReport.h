#pragma once
#include "app/RunReport.h"

namespace tolvex::app {
// Adds the race's part of the headless report: state, settings after set-up, every racer in
// rank order and the texts the HUD showed. A scene without a race adds nothing.
void AddRaceSections(RunReport& report);
}
