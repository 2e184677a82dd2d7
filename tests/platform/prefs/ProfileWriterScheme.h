#pragma once
// What profile_writer writes and the kill test expects: write i of round r goes to its own key,
// and the kinds take turns so each of them is caught mid-write by a kill.
#include <bit>
#include <string>

#include "platform/prefs/PreferenceStore.h"

namespace profile_writer {

inline std::string RoundPrefix(int round) { return "Round" + std::to_string(round) + "/"; }
inline std::string Key(int round, int i) { return RoundPrefix(round) + "Key" + std::to_string(i); }
inline int IntValue(int round, int i) { return round * 1000000 + i; }
inline float FloatValue(int i) { return static_cast<float>(i) + 0.1f; }
inline std::string TextValue(int round, int i) {
    return "it's write " + std::to_string(i) + " of round " + std::to_string(round);
}

inline bool Write(engine::PreferenceStore& store, int round, int i) {
    switch (i % 3) {
    case 0: return store.SetInt(Key(round, i), IntValue(round, i));
    case 1: return store.SetFloat(Key(round, i), FloatValue(i));
    default: return store.SetString(Key(round, i), TextValue(round, i));
    }
}

inline bool Holds(const engine::PreferenceStore& store, int round, int i) {
    const std::string key = Key(round, i);
    switch (i % 3) {
    case 0: return store.HasKey(key) && store.GetInt(key) == IntValue(round, i);
    case 1:
        return store.HasKey(key) &&
               std::bit_cast<unsigned>(store.GetFloat(key)) == std::bit_cast<unsigned>(FloatValue(i));
    default: return store.GetString(key, "<absent>") == TextValue(round, i);
    }
}

} // namespace profile_writer
