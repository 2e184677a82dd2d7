/*
 * Converts profile values between command-line text and typed form. For writing, the key table
 * decides the kind, the text is parsed strictly to that kind, and the resulting TypedValue selects
 * the matching PlayerPrefs setter. For reading, a stored value comes first and the table's default
 * second.
 */
#include "app/ProfileValues.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "career/ProfileKeys.h"
#include "platform/core/TextFormat.h"
#include "platform/prefs/PlayerPrefs.h"

namespace tolvex::app {
namespace {

// The whole text must be consumed: "12" passes, while "12x", " 12", "+12" and a number too large
// for an int are refused. `out` may already be changed on a refusal, as with "12x".
bool ParseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && p == end && !text.empty();
}

bool ParseFloat(const std::string& text, float& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    // from_chars also accepts "inf" and "nan", which the finite test keeps out of the profile.
    return ec == std::errc{} && p == end && std::isfinite(out);
}

std::string ValueText(const engine::PreferenceStore& store, const std::string& key, engine::PreferenceKind kind) {
    switch (kind) {
    case engine::PreferenceKind::Int: return std::to_string(store.GetInt(key));
    case engine::PreferenceKind::Float: return engine::Text::General(store.GetFloat(key));
    case engine::PreferenceKind::String: return store.GetString(key);
    }
    return {};
}

} // namespace

std::optional<TypedValue> ParseProfileValue(const std::string& key, const std::string& text, std::string& error) {
    const Manager::ProfileKey* entry = Manager::FindProfileKey(key);
    if (!entry) {
        error = "unknown profile key '" + key + "'";
        return std::nullopt;
    }
    TypedValue v;
    v.kind = entry->kind;
    switch (entry->kind) {
    case engine::PreferenceKind::Int:
        if (!ParseInt(text, v.i)) {
            error = "'" + text + "' is not a whole number (" + key + " holds an int)";
            return std::nullopt;
        }
        break;
    case engine::PreferenceKind::Float:
        if (!ParseFloat(text, v.f)) {
            error = "'" + text + "' is not a number (" + key + " holds a float)";
            return std::nullopt;
        }
        break;
    // Any text fits a string key, the empty one included.
    case engine::PreferenceKind::String: v.s = text; break;
    }
    return v;
}

// `kind` says which one field of `value` is meaningful; the others still hold their defaults.
void StoreProfileValue(const std::string& key, const TypedValue& value) {
    switch (value.kind) {
    case engine::PreferenceKind::Int: engine::PlayerPrefs::SetInt(key, value.i); break;
    case engine::PreferenceKind::Float: engine::PlayerPrefs::SetFloat(key, value.f); break;
    case engine::PreferenceKind::String: engine::PlayerPrefs::SetString(key, value.s); break;
    }
}

std::optional<std::string> ProfileValueText(const engine::PreferenceStore& store, const std::string& key, std::string& error) {
    // The kind comes from the stored entry, not from the key table, so a stored key that the table
    // does not know can still be printed.
    if (auto stored = store.Find(key)) return ValueText(store, key, stored->kind);
    const Manager::ProfileKey* entry = Manager::FindProfileKey(key);
    if (!entry) {
        error = "unknown profile key '" + key + "'";
        return std::nullopt;
    }
    if (auto def = entry->DefaultText()) return def;
    error = key + " is not stored and has no default";
    return std::nullopt;
}

} // namespace tolvex::app
