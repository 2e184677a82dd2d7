#include "platform/prefs/DamagedFile.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool Taken(const std::string& name, std::span<const char* const> sidecars) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(name, ec))) return true;
    for (const char* suffix : sidecars)
        if (fs::exists(fs::symlink_status(name + suffix, ec))) return true;
    return false;
}

} // namespace

std::optional<std::string> MoveDamagedFileAside(const std::string& path,
                                                std::span<const char* const> sidecars,
                                                std::string& error) {
    // rename() silently replaces an existing target, which would destroy an earlier damaged
    // copy set aside within the same second.
    const std::string base = path + ".damaged-" + TimeStamp();
    std::string target = base;
    for (int n = 2; Taken(target, sidecars); ++n) target = base + "-" + std::to_string(n);

    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    for (const char* suffix : sidecars) {
        const std::string from = path + suffix;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, target + suffix, ec);
        // A journal left behind would be replayed into the new file at `path`.
        if (ec) {
            error = "moved the file to " + target + " but not " + from + ": " + ec.message();
            return std::nullopt;
        }
    }
    return target;
}

} // namespace engine
