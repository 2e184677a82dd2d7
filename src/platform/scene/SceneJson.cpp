#include "platform/scene/SceneJson.h"

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <memory>

#include "platform/scene/QuickJson.h"

namespace engine {

std::string FaultText(std::string_view file, std::string_view objectPath, std::string_view field,
                      std::string_view problem) {
    std::string out(file);
    if (!objectPath.empty()) out.append(": object \"").append(objectPath).append("\"");
    if (!field.empty()) out.append(": field \"").append(field).append("\"");
    out.append(": ").append(problem);
    return out;
}

namespace {

// Files the game writes itself take the quick path; anything it declines, faults included,
// goes through the general parser, whose messages name what is wrong.
Json Parse(std::string_view text, const std::string& display) {
    if (std::optional<Json> quick = QuickParseJson(text)) return std::move(*quick);
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        // The library counts bytes; people count lines and columns.
        const std::size_t at = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        const std::size_t lineStart = text.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t column = lineStart == std::string::npos || at == 0 ? at + 1 : at - lineStart;
        // Keep the library's description, without its own prefix and position.
        std::string what = e.what();
        const std::size_t colon = what.find(": ", what.find("parse error"));
        if (colon != std::string::npos) what = what.substr(colon + 2);
        throw LoadFault(display + ": line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what);
    }
}

} // namespace

Json ReadJsonFile(const std::string& path, const std::string& display) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) throw LoadFault(display + ": file not found");
    // Read whole into a buffer that is never cleared first: scene files run to a few hundred
    // kilobytes and are read once each.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        std::filesystem::is_regular_file(path, error) ? std::fopen(path.c_str(), "rb") : nullptr, &std::fclose);
    std::unique_ptr<char[]> contents;
    std::size_t size = 0;
    bool read = false;
    if (file && std::fseek(file.get(), 0, SEEK_END) == 0) {
        const long end = std::ftell(file.get());
        if (end >= 0 && std::fseek(file.get(), 0, SEEK_SET) == 0) {
            contents.reset(new char[static_cast<std::size_t>(end) + 1]);
            size = std::fread(contents.get(), 1, static_cast<std::size_t>(end), file.get());
            read = !std::ferror(file.get());
        }
    }
    if (!read) throw LoadFault(display + ": file cannot be read");
    return Parse(std::string_view(contents.get(), size), display);
}

Json ParseJsonText(const std::string& text, const std::string& display) { return Parse(text, display); }

void ReleaseJson(Json& value, int depth) {
    // Deeper documents are left to the library's own teardown, which does not recurse.
    if (depth > 64) return;
    if (value.is_object()) {
        auto& members = value.get_ref<Json::object_t&>();
        for (auto& [key, member] : members) ReleaseJson(member, depth + 1);
        members.clear();
    } else if (value.is_array()) {
        auto& items = value.get_ref<Json::array_t&>();
        for (Json& item : items) ReleaseJson(item, depth + 1);
        items.clear();
    }
}

std::string UnknownKey(const Json& object, std::initializer_list<std::string_view> allowed) {
    for (auto it = object.begin(); it != object.end(); ++it)
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) return it.key();
    return {};
}

} // namespace engine
