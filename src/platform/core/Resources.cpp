/*
 * Loads text files from the texts folder under one process-wide asset root. SetAssetRoot must run
 * before LoadText for the root to count. A name is checked segment by segment before it becomes
 * part of a path.
 */
#include "platform/core/Resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/core/Log.h"

namespace engine {

namespace {

std::string& Root() {
    static std::string root;
    return root;
}

} // namespace

// Names come from scene data; a name must never reach a file outside its folder.
bool Resources::IsSafeName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) return false;
    std::string_view rest = name;
    for (;;) {
        std::size_t slash = rest.find('/');
        std::string_view segment = rest.substr(0, slash);
        // An empty segment comes from a doubled or trailing slash: "a//b" and "a/" are both
        // refused.
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (slash == std::string_view::npos) return true;
        rest.remove_prefix(slash + 1);
    }
}

void Resources::SetAssetRoot(const std::string& path) { Root() = path; }

const std::string& Resources::AssetRoot() { return Root(); }

std::optional<TextAsset> Resources::LoadText(const std::string& name) {
    if (!IsSafeName(name)) {
        Log::Error("Text resource name \"" + name + "\" refused: it must be a relative name "
                   "inside the texts folder");
        return std::nullopt;
    }
    const std::filesystem::path path =
        std::filesystem::path(Root()) / "texts" / (name + ".txt");
    std::error_code error;
    // A missing file is no logged error here; the caller decides what it means.
    if (!std::filesystem::exists(path, error)) return std::nullopt;

    std::ifstream file;
    // A directory can also bear the name; it is left unopened and reported below.
    if (std::filesystem::is_regular_file(path, error)) file.open(path, std::ios::binary);
    std::ostringstream contents;
    // An empty file sets the fail bit on contents, not on file, so it still loads as empty text.
    if (file) contents << file.rdbuf();
    if (!file.is_open() || file.bad()) {
        Log::Error("Text resource \"" + name + "\" could not be read from " + path.string());
        return std::nullopt;
    }
    std::string text = std::move(contents).str();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return TextAsset{name, std::move(text)};
}

} // namespace engine
