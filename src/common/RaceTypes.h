#pragma once
// Enumerations shared by the race core, the career and the presentation.
#include <optional>
#include <string_view>

enum class RaceType { Circuit = 0, LapKnockout = 1, TimeTrial = 2, SpeedTrap = 3, Checkpoints = 4, Elimination = 5, Drift = 6 };
enum class RaceState { StartingGrid = 0, Racing = 1, Paused = 2, Complete = 3, KnockedOut = 4, Replay = 5 };
enum class AiDifficulty { Custom = 0, Easy = 1, Meduim = 2, Hard = 3 };
enum class TimerType { CountUp = 0, CountDown = 1 };
enum class ReplayState { Recording = 0, Playing = 1, NONE = 2 };
enum class RewardType { FreeGems = 0, FreeCoins = 1, FreeNos = 2, FreeFuel = 3 };

std::string_view RaceTypeName(RaceType value);
std::string_view RaceStateName(RaceState value);
std::string_view AiDifficultyName(AiDifficulty value);
std::string_view TimerTypeName(TimerType value);
std::string_view ReplayStateName(ReplayState value);
std::string_view RewardTypeName(RewardType value);

// Exact, case-sensitive match of a stored or typed name.
std::optional<RaceType> ParseRaceType(std::string_view name);
