#pragma once
// Text resources shipped with the game, found by name under <asset root>/texts/NAME.txt
// (a name may name a subfolder: "lists/Names" is texts/lists/Names.txt).
#include <optional>
#include <string>

#include "platform/core/StringReader.h"

namespace engine {

struct TextAsset {
    std::string name;
    std::string text; // the file's bytes, minus a leading UTF-8 byte-order mark
};

class Resources {
public:
    static void SetAssetRoot(const std::string& path);
    static const std::string& AssetRoot(); // empty: the working directory
    // A relative name that stays inside its folder: not empty, not absolute, no "." or ".."
    // segments, no backslashes. Names from scene data go through this before reaching a file.
    static bool IsSafeName(const std::string& name);

    // nullopt when there is no such resource; the caller decides how much that matters.
    // A name that is empty, absolute, or steps out with ".." is refused with one error line,
    // as is a resource that exists but cannot be read.
    static std::optional<TextAsset> LoadText(const std::string& name);
};

} // namespace engine
