/*
 * Builds the player's paths as text and creates nothing on disk. A base folder comes from its XDG
 * variable or from a default below Home(), then gains the game's folder and, for the default
 * files, a name. Nothing is cached, so a changed variable shows in the next call.
 */
#include "platform/system/UserFolders.h"

#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace engine {
namespace {

constexpr const char* kGameFolder = "tolvex";

// The XDG rules say a relative path in these variables is invalid and must be ignored.
bool Usable(const char* value) { return value && value[0] == '/'; }

std::string Under(const char* variable, const char* fallbackBelowHome) {
    const char* value = std::getenv(variable);
    const std::string base =
        Usable(value) ? std::string(value) : UserFolders::Home() + "/" + fallbackBelowHome;
    return base + "/" + kGameFolder;
}

} // namespace

std::string UserFolders::Home() {
    const char* home = std::getenv("HOME");
    if (Usable(home)) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when the system states no limit.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // An unknown user also returns 0, but leaves `found` null.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        Usable(found->pw_dir))
        return found->pw_dir;
    return ".";
}

std::string UserFolders::DataHome() { return Under("XDG_DATA_HOME", ".local/share"); }

std::string UserFolders::StateHome() { return Under("XDG_STATE_HOME", ".local/state"); }

std::string UserFolders::DefaultProfilePath() { return DataHome() + "/profile.db"; }

std::string UserFolders::DefaultLogPath() { return StateHome() + "/tolvex.log"; }

} // namespace engine
