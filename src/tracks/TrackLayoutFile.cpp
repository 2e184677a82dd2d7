/*
 * Turns the JSON text of a circuit into a TrackLayout, or into one error message that begins with
 * the text's source. Small readers check one value each and throw a Refusal at the first fault,
 * which unwinds through the node, theme and layout readers to ParseTrackLayout; there it becomes
 * the error string and an empty optional. The layout starts from its struct defaults, so an
 * optional key left out keeps its default. Loading from disk only adds reading the file before the
 * same parse.
 */
#include "tracks/TrackLayoutFile.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace Tolvex::Tracks {

using nlohmann::json;

namespace {

// Thrown inside this file to abandon a layout at its first fault. It does not derive from
// std::exception, so only a handler that names it, like the one in ParseTrackLayout, catches it.
// The message starts with the key; the source is put in front there.
struct Refusal {
    std::string message;
};

float Number(const json& v, const std::string& key, float lo, float hi) {
    if (!v.is_number()) throw Refusal{key + ": expected a number"};
    const double d = v.get<double>();
    // The finite test is needed beside the range: NaN compares false with both bounds and would
    // pass them.
    if (!std::isfinite(d) || d < lo || d > hi)
        throw Refusal{key + ": " + v.dump() + " is outside " + json(lo).dump() + ".." + json(hi).dump()};
    return static_cast<float>(d);
}

// The test is on how the number is written: 12 is accepted, while 12.0 is held as a floating-point
// value and refused.
int Integer(const json& v, const std::string& key, int lo, int hi) {
    if (!v.is_number_integer()) throw Refusal{key + ": expected a whole number"};
    // Read wide and narrowed only after the range check, so a large number is refused instead of
    // wrapping into range.
    const auto i = v.get<long long>();
    if (i < lo || i > hi) throw Refusal{key + ": " + v.dump() + " is outside " + std::to_string(lo) + ".." + std::to_string(hi)};
    return static_cast<int>(i);
}

std::string Text(const json& v, const std::string& key) {
    if (!v.is_string()) throw Refusal{key + ": expected a string"};
    return v.get<std::string>();
}

// Takes a hex string or an array of 3 or 4 numbers from 0 to 1. Alpha starts at 1 and stays there
// when the fourth part is left out.
engine::Color Colour(const json& v, const std::string& key) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        // The length is tested before s[0] is read, and every later character must be a hex digit,
        // so std::stoi below cannot throw.
        const bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                         s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!hex) throw Refusal{key + ": expected \"#rrggbb\" or \"#rrggbbaa\", got " + v.dump()};
        engine::Color c{0, 0, 0, 1};
        // Two digits make one channel: "#5a8f3c" is read at offsets 1, 3 and 5, and 5a is 90,
        // giving 90 / 255 = 0.353. Nine characters add a fourth round for alpha.
        for (size_t i = 0; 1 + 2 * i < s.size(); ++i) c[static_cast<int>(i)] = static_cast<float>(std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16)) / 255.f;
        return c;
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        engine::Color c{0, 0, 0, 1};
        for (size_t i = 0; i < v.size(); ++i) c[static_cast<int>(i)] = Number(v[i], key + "[" + std::to_string(i) + "]", 0, 1);
        return c;
    }
    throw Refusal{key + ": expected a colour, \"#rrggbb\" or [r, g, b]"};
}

// Walks an object and hands each member to read, refusing any key not in known. Members arrive
// sorted by key, not in file order, so read must not depend on what came before.
template <typename Fn>
void Keys(const json& object, const std::string& where, std::initializer_list<const char*> known, Fn&& read) {
    if (!object.is_object()) throw Refusal{where + ": expected an object"};
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) throw Refusal{(where.empty() ? "" : where + ".") + it.key() + ": unknown key"};
        read(it.key(), it.value());
    }
}

// The last branch takes whatever key is left, which is "props" only because Keys has refused the
// rest. A key added to the list needs its own branch, or it would be read as props.
TrackTheme Theme(const json& v) {
    TrackTheme t;
    Keys(v, "theme", {"ground", "skyTop", "skyHorizon", "fog", "fogDensity", "props"}, [&](const std::string& k, const json& x) {
        const std::string key = "theme." + k;
        if (k == "ground") t.ground = Colour(x, key);
        else if (k == "skyTop") t.skyTop = Colour(x, key);
        else if (k == "skyHorizon") t.skyHorizon = Colour(x, key);
        else if (k == "fog") t.fog = Colour(x, key);
        else if (k == "fogDensity") t.fogDensity = Number(x, key, 0, 0.1f);
        else t.props = Text(x, key);
    });
    return t;
}

// Entries are positional, so a later one needs those before it: a width can only be given along
// with y and banking.
ControlNode Node(const json& v, const std::string& key) {
    if (!v.is_array() || v.size() < 2 || v.size() > 5) throw Refusal{key + ": expected [x, z], [x, z, y], [x, z, y, banking] or [x, z, y, banking, width]"};
    ControlNode n;
    n.x = Number(v[0], key + "[0]", -20000, 20000);
    n.z = Number(v[1], key + "[1]", -20000, 20000);
    if (v.size() > 2) n.y = Number(v[2], key + "[2]", -2000, 2000);
    if (v.size() > 3) n.banking = Number(v[3], key + "[3]", 0, 20);
    if (v.size() > 4) {
        n.width = Number(v[4], key + "[4]", 0, 30);
        // Zero passes because it means the layout's roadWidth; other widths start at 6, as
        // roadWidth itself does.
        if (n.width > 0 && n.width < 6) throw Refusal{key + "[4]: a road narrower than 6 m leaves no room to pass"};
    }
    return n;
}

TrackLayout Layout(const json& doc) {
    TrackLayout layout;
    // An empty name leaves named false and is reported as missing, just like an absent one.
    bool named = false, noded = false;
    Keys(doc, "", {"name", "title", "roadWidth", "runoff", "barrierHeight", "barrierThickness", "sampleSpacing", "gridSlots", "ground", "theme", "nodes"},
         [&](const std::string& k, const json& v) {
             if (k == "name") { layout.name = Text(v, k); named = !layout.name.empty(); }
             else if (k == "title") layout.title = Text(v, k);
             else if (k == "roadWidth") layout.roadWidth = Number(v, k, 6, 30);
             else if (k == "runoff") layout.runoff = Number(v, k, 0, 30);
             else if (k == "barrierHeight") layout.barrierHeight = Number(v, k, 0.3f, 10);
             else if (k == "barrierThickness") layout.barrierThickness = Number(v, k, 0.1f, 5);
             else if (k == "sampleSpacing") layout.sampleSpacing = Number(v, k, 0.5f, 10);
             else if (k == "gridSlots") layout.gridSlots = Integer(v, k, 1, 40);
             else if (k == "ground") {
                 const std::string g = Text(v, k);
                 if (g == "Flat") layout.ground = GroundKind::Flat;
                 else if (g == "HeightField") layout.ground = GroundKind::HeightField;
                 else throw Refusal{k + ": expected \"Flat\" or \"HeightField\", got " + v.dump()};
             } else if (k == "theme") layout.theme = Theme(v);
             else {
                 if (!v.is_array()) throw Refusal{"nodes: expected an array of nodes"};
                 // The index goes into the key, so a bad z in the fourth node is reported as
                 // "nodes[3][1]".
                 for (size_t i = 0; i < v.size(); ++i) layout.nodes.push_back(Node(v[i], "nodes[" + std::to_string(i) + "]"));
                 noded = true;
             }
         });
    if (!named) throw Refusal{"name: missing"};
    if (!noded || layout.nodes.size() < 3) throw Refusal{"nodes: a closed circuit needs at least 3 nodes"};
    return layout;
}

} // namespace

// The source is used only to label messages, and error is written only on failure.
std::optional<TrackLayout> ParseTrackLayout(const std::string& text, const std::string& source, std::string& error) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        error = source + ": not valid JSON (" + e.what() + ")";
        return std::nullopt;
    }
    try {
        return Layout(doc);
    } catch (const Refusal& r) {
        error = source + ": " + r.message;
        return std::nullopt;
    }
}

std::optional<TrackLayout> LoadTrackLayout(const std::string& path, std::string& error) {
    // TrackLayoutPath returns an empty path for a name it refuses, so its result can be passed
    // straight in here.
    if (path.empty()) {
        error = "track layout: the name is not a plain file name";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseTrackLayout(text.str(), path, error);
}

std::string TrackLayoutPath(const std::string& assetsDir, const std::string& name) {
    // A name is a file name in the tracks folder, never a path: a scene must not be able to
    // point the loader anywhere else.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) return {};
    return assetsDir + "/tracks/" + name + ".json";
}

} // namespace Tolvex::Tracks
