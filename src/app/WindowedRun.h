#pragma once
#include <optional>

#include "app/CommandLine.h"

namespace tolvex::app {

// Opens the game window and plays at real time until the window closes or the game quits.
// Empty when no window could be opened (the caller falls back to the headless demo).
std::optional<int> RunWindowed(const Options& options);

} // namespace tolvex::app
