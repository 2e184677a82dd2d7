#pragma once
// The requirement of one career level. Only the position and the target text are read; the
// payout is computed, so the fixed amounts stay as scene data.
#include <cstdint>
#include <string>

namespace Managers {

struct Rewards {
    using IsRecord = void;

    std::int32_t minimumPositionToComplete = 0;
    std::int32_t fixCoins = 0;
    std::int32_t fixTokens = 0;
    std::string target;
    std::int32_t fixRaceComplete = 0;
    std::int32_t fixTimeBonus = 0;
    std::int32_t fixRaceBonus = 0;
};

} // namespace Managers
