/*
 * Turns the JSON text of an axes file into an AxisTable, all or nothing: a faulty entry drops the
 * whole table and logs one error. The small readers check one value each and throw EntryError
 * saying what is wrong, while ReadEntry keeps the caller's `field` on the key being read.
 * ParseAxisTable catches the error and puts origin, entry and field together in the message.
 * LoadAxisTable only adds reading the file.
 */
#include "platform/input/InputAxes.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/input/ReadFile.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// Carries just the fault; the place is added where it is caught. Being its own type, it keeps that
// catch from taking unrelated exceptions.
struct EntryError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

KeyCode ReadKey(const Json& v) {
    if (!v.is_string()) throw EntryError("expected a key name");
    auto key = KeyCodeFromName(v.get<std::string>());
    if (!key) throw EntryError("unknown key \"" + v.get<std::string>() + "\"");
    return *key;
}

float ReadNumber(const Json& v) {
    if (!v.is_number()) throw EntryError("expected a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < 0.0) throw EntryError("expected a number of at least 0");
    return static_cast<float>(d);
}

bool ReadBool(const Json& v) {
    if (!v.is_boolean()) throw EntryError("expected true or false");
    return v.get<bool>();
}

// The index of the matching name becomes the enum value, so a name list must follow its enum's
// order: "Wheel" is at 2 in kMouseAxes and gives MouseAxis::Wheel. A value that is not a string
// ends in the same error as an unlisted name.
template <typename E, std::size_t N>
E ReadName(const Json& v, const char* const (&names)[N]) {
    if (v.is_string())
        for (std::size_t i = 0; i < N; ++i)
            if (v.get<std::string>() == names[i]) return static_cast<E>(i);
    std::string list;
    for (std::size_t i = 0; i < N; ++i) list += (i ? ", " : "") + std::string(names[i]);
    throw EntryError("expected one of " + list);
}

constexpr const char* kSources[] = {"keys", "mouse", "gamepad"};
constexpr const char* kMouseAxes[] = {"X", "Y", "Wheel"};
constexpr const char* kPadAxes[] = {"LeftX", "LeftY", "RightX", "RightY", "TriggerLeft", "TriggerRight"};

// The name and type are read ahead of the loop because the defaults and the meaning of "axis"
// depend on the type, and nlohmann's default object walks its keys in sorted order, where "axis"
// comes before "type".
AxisDef ReadEntry(const Json& e, std::string& field) {
    if (!e.is_object()) throw EntryError("an axis entry must be an object");
    AxisDef def;
    field = "name";
    // The contains test must come first: on a const object, [] may not be used with an absent key.
    if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty())
        throw EntryError("every entry needs a name");
    def.name = e["name"].get<std::string>();
    field = "type";
    if (e.contains("type")) def.source = ReadName<AxisSource>(e["type"], kSources);
    // Defaults that suit the kind of control, before the entry's own values.
    if (def.source != AxisSource::Keys) {
        def.gravity = 0.0f;
        def.sensitivity = 1.0f;
        def.dead = def.source == AxisSource::Gamepad ? 0.19f : 0.0f;
        def.snap = false;
    }
    for (auto it = e.begin(); it != e.end(); ++it) {
        field = it.key();
        const Json& v = it.value();
        if (field == "name" || field == "type") continue;
        if (field == "negative") def.negative = ReadKey(v);
        else if (field == "positive") def.positive = ReadKey(v);
        else if (field == "altNegative") def.altNegative = ReadKey(v);
        else if (field == "altPositive") def.altPositive = ReadKey(v);
        else if (field == "gravity") def.gravity = ReadNumber(v);
        else if (field == "sensitivity") def.sensitivity = ReadNumber(v);
        else if (field == "dead") {
            def.dead = ReadNumber(v);
            // A gamepad reading is rescaled over what lies beyond the dead zone, and at 1 nothing
            // would be left.
            if (def.dead >= 1.0f) throw EntryError("a dead zone must be below 1");
        } else if (field == "snap") def.snap = ReadBool(v);
        else if (field == "invert") def.invert = ReadBool(v);
        else if (field == "axis") {
            if (def.source == AxisSource::Mouse) def.mouseAxis = ReadName<MouseAxis>(v, kMouseAxes);
            else if (def.source == AxisSource::Gamepad) def.padAxis = ReadName<PadAxis>(v, kPadAxes);
            else throw EntryError("key entries have no axis");
        } else {
            // A misspelt key fails the file here instead of quietly leaving its default in force.
            throw EntryError("unknown field");
        }
    }
    field.clear();
    return def;
}

} // namespace

std::vector<int> AxisTable::Find(const std::string& name) const {
    std::vector<int> out;
    for (std::size_t i = 0; i < axes.size(); ++i)
        if (axes[i].name == name) out.push_back(static_cast<int>(i));
    return out;
}

std::optional<AxisTable> ParseAxisTable(const std::string& text, const std::string& origin) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        Log::Error("Input axes " + origin + " do not parse: " + e.what());
        return std::nullopt;
    }
    if (!doc.is_object() || !doc.contains("axes") || !doc["axes"].is_array()) {
        Log::Error("Input axes " + origin + ": expected an object with an \"axes\" array");
        return std::nullopt;
    }
    // An empty "axes" array is accepted and gives an empty table.
    AxisTable table;
    const Json& list = doc["axes"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string field;
        try {
            table.axes.push_back(ReadEntry(list[i], field));
        } catch (const EntryError& e) {
            // Builds, for example, axes[2] "Jump", field "dead". The name is checked again because
            // it may itself be the fault.
            std::string where = "axes[" + std::to_string(i) + "]";
            if (list[i].is_object() && list[i].contains("name") && list[i]["name"].is_string())
                where += " \"" + list[i]["name"].get<std::string>() + "\"";
            if (!field.empty()) where += ", field \"" + field + "\"";
            Log::Error("Input axes " + origin + ", " + where + ": " + e.what());
            return std::nullopt;
        }
    }
    return table;
}

std::optional<AxisTable> LoadAxisTable(const std::string& path) {
    auto text = ReadWholeFile(path);
    if (!text) {
        Log::Error("Input axes file " + path + " cannot be read: no named axis or button will respond");
        return std::nullopt;
    }
    return ParseAxisTable(*text, path);
}

} // namespace engine
