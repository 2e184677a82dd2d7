#pragma once
#include <cstdint>

#include "app/CommandLine.h"
#include "app/RunReport.h"

namespace tolvex::app {

// The scene a run starts in when no --scene is given.
inline constexpr const char* kStartScene = "Start";
// Simulated seconds of the demo that a play run without a display falls back to.
inline constexpr double kDemoSeconds = 60.0;
// A headless run without --max-seconds stops after this much simulated time.
inline constexpr double kDefaultHeadlessSeconds = 600.0;
// Virtual frame time of headless runs.
inline constexpr double kHeadlessFrameSeconds = 1.0 / 60.0;

// Loads the first scene and runs frames of fixed virtual time, never sleeping, until the game
// quits or the time limit is reached; then writes the report. Returns the exit status.
int RunHeadless(const Options& options, std::uint64_t seed, RunReport& report);

} // namespace tolvex::app
