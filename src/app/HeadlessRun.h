#pragma once
#include <cstdint>
#include <string>

#include "app/CommandLine.h"
#include "app/RunReport.h"

namespace engine {
class InputModule;
}

namespace tolvex::app {

// The scene a run starts in when no --scene is given: the first race, until the menus exist.
inline constexpr const char* kStartScene = "Environment-1";
// The demo race that a play run without a display falls back to: computer drivers in every car,
// one lap, on a profile of its own so that the player's career is never touched.
inline constexpr double kDemoSeconds = 300.0;
inline constexpr int kDemoRacers = 6;
// A headless run without --max-seconds stops after this much simulated time.
inline constexpr double kDefaultHeadlessSeconds = 600.0;
// Virtual frame time of headless runs.
inline constexpr double kHeadlessFrameSeconds = 1.0 / 60.0;

// Gives the input module the player's timed keys from `path`; false, with one line on standard
// error, when the file is refused.
bool UsePlayerScript(engine::InputModule& input, const std::string& path);

// Loads the first scene and runs frames of fixed virtual time, never sleeping, until the game
// quits or the time limit is reached; then writes the report (and hands it to `built` when
// given). Returns the exit status.
int RunHeadless(const Options& options, std::uint64_t seed, RunReport& report,
                nlohmann::ordered_json* built = nullptr);

} // namespace tolvex::app
