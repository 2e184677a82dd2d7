#pragma once
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace Tolvex {

// One place in the ranking: the car and the values it is ordered by.
struct Ranker {
    engine::Ref<engine::GameObject> racer;
    float raceCompletion = 0; // percent done, less position / 10000 so equal completions keep their order
    float speedRecord = 0;

    // Ascending; by the summed trap speeds in a speed-trap race, else by completion.
    static int Compare(const Ranker& x, const Ranker& y, bool speedTrap);
};

} // namespace Tolvex
