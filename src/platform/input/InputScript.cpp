/*
 * Turns JSON text into a time-sorted list of input events and later plays them into an InputState.
 * Load reads the file and hands its text to Parse, which runs ReadEvent on each array element. A
 * bad element throws EventError, which Parse catches, logs with the element's index and answers
 * with nullopt, so a script is accepted whole or not at all. ApplyUntil then moves a cursor over
 * the sorted events as the clock advances, so each event is applied once.
 */
#include "platform/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/input/ReadFile.h"
#include "platform/input/InputState.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// Raised for a fault in one event, without its position: Parse knows the index and adds it to the
// logged message.
struct EventError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

float Finite(const Json& v, const char* what) {
    // The type is tested first because get on a string, say, would throw the JSON library's own
    // type error, which Parse's EventError handler does not catch.
    if (!v.is_number()) throw EventError(std::string(what) + ": expected a number");
    const double d = v.get<double>();
    if (!std::isfinite(d)) throw EventError(std::string(what) + ": expected a finite number");
    return static_cast<float>(d);
}

bool Flag(const Json& e, const char* name) {
    if (!e.contains(name)) throw EventError(std::string("\"") + name + "\" is missing");
    if (!e[name].is_boolean()) throw EventError(std::string("\"") + name + "\": expected true or false");
    return e[name].get<bool>();
}

// Makes a misspelt or misplaced field an error instead of a silent no-op: a key event carrying
// "value" is refused with that name.
void RefuseOthers(const Json& e, std::initializer_list<const char*> allowed) {
    for (auto it = e.begin(); it != e.end(); ++it)
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; }))
            throw EventError("unknown field \"" + it.key() + "\"");
}

InputScriptEvent ReadEvent(const Json& e) {
    if (!e.is_object()) throw EventError("an event must be an object");
    InputScriptEvent ev;
    if (!e.contains("t")) throw EventError("\"t\" is missing");
    ev.t = Finite(e["t"], "\"t\"");
    if (ev.t < 0.0) throw EventError("\"t\" must not be negative");
    // Counting the kinds makes both 0 and 2 an error, so the last else below can take tilt for
    // granted.
    const int kinds = int(e.contains("key")) + int(e.contains("axis")) + int(e.contains("mouse")) + int(e.contains("tilt"));
    if (kinds != 1) throw EventError("an event has exactly one of \"key\", \"axis\", \"mouse\", \"tilt\"");
    if (e.contains("key")) {
        RefuseOthers(e, {"t", "key", "down"});
        ev.kind = InputScriptEvent::Kind::Key;
        if (!e["key"].is_string()) throw EventError("\"key\": expected a key name");
        auto key = KeyCodeFromName(e["key"].get<std::string>());
        if (!key || *key == KeyCode::None) throw EventError("unknown key \"" + e["key"].get<std::string>() + "\"");
        ev.key = *key;
        ev.down = Flag(e, "down");
    } else if (e.contains("axis")) {
        RefuseOthers(e, {"t", "axis", "value"});
        ev.kind = InputScriptEvent::Kind::Axis;
        if (!e["axis"].is_string() || e["axis"].get<std::string>().empty()) throw EventError("\"axis\": expected a name");
        ev.axis = e["axis"].get<std::string>();
        if (!e.contains("value")) throw EventError("\"value\" is missing (null releases the axis)");
        // null leaves the value empty, which ScriptAxis takes as an order to erase the scripted
        // entry; 0 would instead store a scripted zero.
        if (!e["value"].is_null()) ev.value = Finite(e["value"], "\"value\"");
    } else if (e.contains("mouse")) {
        RefuseOthers(e, {"t", "mouse", "down"});
        ev.kind = InputScriptEvent::Kind::Mouse;
        const Json& m = e["mouse"];
        if (!m.is_array() || m.size() != 2) throw EventError("\"mouse\": expected [x, y] in pixels");
        ev.position = Vector2(Finite(m[0], "\"mouse\""), Finite(m[1], "\"mouse\""));
        // Without "down" the button stays empty, and the event moves the pointer without touching
        // the left button.
        if (e.contains("down")) ev.button = Flag(e, "down");
    } else {
        RefuseOthers(e, {"t", "tilt"});
        ev.kind = InputScriptEvent::Kind::Tilt;
        const Json& a = e["tilt"];
        if (!a.is_array() || a.size() != 3) throw EventError("\"tilt\": expected [x, y, z] in units of gravity");
        ev.tilt = Vector3(Finite(a[0], "\"tilt\""), Finite(a[1], "\"tilt\""), Finite(a[2], "\"tilt\""));
    }
    return ev;
}

} // namespace

std::optional<InputScript> InputScript::Parse(const std::string& text, const std::string& origin) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        Log::Error("Input script " + origin + " does not parse: " + e.what());
        return std::nullopt;
    }
    if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array()) {
        Log::Error("Input script " + origin + ": expected an object with an \"events\" array");
        return std::nullopt;
    }
    InputScript script;
    const Json& list = doc["events"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        try {
            script.events_.push_back(ReadEvent(list[i]));
        } catch (const EventError& e) {
            Log::Error("Input script " + origin + ", events[" + std::to_string(i) + "]: " + e.what());
            return std::nullopt;
        }
    }
    // Events may be written in any order, but ApplyUntil stops at the first one still in the
    // future, so it needs them by time. The stable sort keeps a press and a release both at 1.0 in
    // the order they were written.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const InputScriptEvent& a, const InputScriptEvent& b) { return a.t < b.t; });
    return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path) {
    auto text = ReadWholeFile(path);
    if (!text) {
        Log::Error("Input script " + path + " cannot be read");
        return std::nullopt;
    }
    return Parse(*text, path);
}

void InputScript::ApplyUntil(double now, InputState& state) {
    // The clock is a sum of frame times; a little slack keeps "t": 2.5 on the frame that
    // reaches 2.5 rather than the one after it.
    constexpr double kSlack = 1e-6;
    // A late call catches up on several events at once. With now at 2.4999995 an event at 2.5
    // still runs, since 2.5 <= 2.5000005.
    while (next_ < events_.size() && events_[next_].t <= now + kSlack) {
        const InputScriptEvent& e = events_[next_++];
        switch (e.kind) {
        case InputScriptEvent::Kind::Key: state.ScriptKey(e.key, e.down); break;
        case InputScriptEvent::Kind::Axis: state.ScriptAxis(e.axis, e.value); break;
        case InputScriptEvent::Kind::Mouse:
            state.ScriptMousePosition(e.position);
            if (e.button) state.ScriptKey(KeyCode::Mouse0, *e.button);
            break;
        case InputScriptEvent::Kind::Tilt: state.ScriptAcceleration(e.tilt); break;
        }
    }
}

} // namespace engine
