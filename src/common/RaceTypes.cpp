/*
 * Turns the shared race enumerations into text, and race type names back into values. An
 * enumerator's number is its index in the matching table, so the order here must follow the
 * header. The returned views point at string literals and stay valid for the whole run.
 */
#include "common/RaceTypes.h"

#include <array>

namespace {
constexpr std::array<std::string_view, 7> kRaceTypes{"Circuit", "LapKnockout", "TimeTrial", "SpeedTrap",
                                                     "Checkpoints", "Elimination", "Drift"};
constexpr std::array<std::string_view, 6> kRaceStates{"StartingGrid", "Racing", "Paused",
                                                      "Complete", "KnockedOut", "Replay"};
constexpr std::array<std::string_view, 4> kDifficulties{"Custom", "Easy", "Meduim", "Hard"};
constexpr std::array<std::string_view, 2> kTimerTypes{"CountUp", "CountDown"};
constexpr std::array<std::string_view, 3> kReplayStates{"Recording", "Playing", "NONE"};
constexpr std::array<std::string_view, 4> kRewardTypes{"FreeGems", "FreeCoins", "FreeNos", "FreeFuel"};

// A negative value turns into a huge unsigned index, so one comparison guards both ends. RaceType
// 5 gives "Elimination"; 7 or -1 gives "?".
template <typename E, std::size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, E value) {
    const auto i = static_cast<std::size_t>(value);
    return i < N ? names[i] : std::string_view{"?"};
}
} // namespace

std::string_view RaceTypeName(RaceType v) { return NameOf(kRaceTypes, v); }
std::string_view RaceStateName(RaceState v) { return NameOf(kRaceStates, v); }
std::string_view AiDifficultyName(AiDifficulty v) { return NameOf(kDifficulties, v); }
std::string_view TimerTypeName(TimerType v) { return NameOf(kTimerTypes, v); }
std::string_view ReplayStateName(ReplayState v) { return NameOf(kReplayStates, v); }
std::string_view RewardTypeName(RewardType v) { return NameOf(kRewardTypes, v); }

// The index of the match is the value itself: "Drift" is found at 6 and becomes RaceType::Drift.
// An unknown name gives nullopt.
std::optional<RaceType> ParseRaceType(std::string_view name) {
    for (std::size_t i = 0; i < kRaceTypes.size(); ++i)
        if (kRaceTypes[i] == name) return static_cast<RaceType>(i);
    return std::nullopt;
}
