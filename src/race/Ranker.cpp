/*
 * Compares two ranking entries by one chosen key; a NaN key comes out as equal.
 */
#include "race/Ranker.h"

namespace Tolvex {

int Ranker::Compare(const Ranker& x, const Ranker& y, bool speedTrap) {
    const float a = speedTrap ? x.speedRecord : x.raceCompletion;
    const float b = speedTrap ? y.speedRecord : y.raceCompletion;
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace Tolvex
