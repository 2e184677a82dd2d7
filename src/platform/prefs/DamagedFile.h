#pragma once
// Moving a file the game cannot use out of the way without ever deleting it.
#include <optional>
#include <span>
#include <string>

namespace engine {

// Renames `path` to "<path>.damaged-YYYYMMDD-HHMMSS" (with "-2", "-3"... when that name is
// taken) and each sidecar file "<path><suffix>" that exists to "<new name><suffix>", so a
// database and its journals stay together. Returns the new name of `path`, or nothing with
// `error` set when a rename failed.
std::optional<std::string> MoveDamagedFileAside(const std::string& path,
                                                std::span<const char* const> sidecars,
                                                std::string& error);

} // namespace engine
