#pragma once
#include <ostream>

#include <nlohmann/json.hpp>

namespace tolvex::app {
// The race result of a run's report as a small table for a terminal.
void PrintResults(const nlohmann::ordered_json& report, std::ostream& out);
}
