#pragma once
// Typing of profile values given on the command line, by the game's key table.
#include <optional>
#include <string>

#include "platform/prefs/PreferenceStore.h"

namespace tolvex::app {

struct TypedValue {
    engine::PreferenceKind kind = engine::PreferenceKind::Int;
    int i = 0;
    float f = 0.0f;
    std::string s;
};

// Parses `text` as the kind the key table gives `key`. Empty with `error` set for an unknown key
// or a value that does not fit the kind.
std::optional<TypedValue> ParseProfileValue(const std::string& key, const std::string& text, std::string& error);
// Writes through the current player-prefs store, so that the run's report sees the write.
void StoreProfileValue(const std::string& key, const TypedValue& value);
// The stored value as text, or the key table's default when absent; empty for an unknown key
// without a stored value.
std::optional<std::string> ProfileValueText(const engine::PreferenceStore& store, const std::string& key, std::string& error);

} // namespace tolvex::app
