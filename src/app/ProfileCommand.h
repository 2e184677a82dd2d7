#pragma once
#include <string>

#include "app/CommandLine.h"

namespace tolvex::app {
// `tolvex profile list|get|set|reset` on the profile at `profilePath`. Returns the exit status.
int RunProfileCommand(const Options& options, const std::string& profilePath);
}
