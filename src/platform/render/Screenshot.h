#pragma once
// Frames saved as PNG files: by default into <data folder>/screenshots/, named by the time.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Screenshot {
public:
    static std::string DefaultFolder();
    // A path in the default folder that does not exist yet ("tolvex-20260114-093012.png",
    // with "-2", "-3"... when several are taken in one second).
    static std::string NextDefaultPath();
    // `rgba` rows from the top down. Creates the parent folders. False with `error` set when
    // the file cannot be written.
    static bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
                         std::string& error);
};

} // namespace engine
