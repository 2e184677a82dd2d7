#pragma once
// The profile game code talks to: static calls forwarded to the current store. The app makes
// the player's file store current at start; until then (tests, tools) a private in-memory
// store is used, so nothing touches a player's profile by accident.
#include <functional>
#include <string>

#include "platform/prefs/PreferenceStore.h"

namespace engine {

class PlayerPrefs {
public:
    static int GetInt(const std::string& key, int def = 0);
    static float GetFloat(const std::string& key, float def = 0);
    static std::string GetString(const std::string& key, const std::string& def = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // The caller keeps ownership and must call Use(nullptr) before destroying the store;
    // nullptr returns to the in-memory store.
    static void Use(PreferenceStore* store);
    static PreferenceStore& Current();

    // Called with each key a write or delete changed (after it is stored); an empty function
    // removes the observer. The headless report lists the profile values a run changed.
    static void SetWriteObserver(std::function<void(const std::string& key)> observer);
};

} // namespace engine
