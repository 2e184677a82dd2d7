#pragma once
// The whole of a small data file (axes, scripts), or nullopt when it cannot be opened.
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace engine {

inline std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return std::move(text).str();
}

} // namespace engine
