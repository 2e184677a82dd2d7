/*
 * Forwards the static profile calls to one store and tells an observer which keys were written or
 * deleted. Each call asks Current() for the store at that moment, so Use() takes effect from the
 * next call. Setters and deletes hand the store's success flag to Changed(), so the observer runs
 * after the store has accepted the change and stays silent when it failed.
 */
#include "platform/prefs/PlayerPrefs.h"

#include <memory>

namespace engine {
namespace {

struct PlayerPrefsState {
    PreferenceStore* current = nullptr;
    std::unique_ptr<PreferenceStore> inMemory;
    std::function<void(const std::string&)> observer;
};

PlayerPrefsState& State() {
    static PlayerPrefsState state;
    return state;
}

void Changed(bool stored, const std::string& key) {
    if (stored && State().observer) State().observer(key);
}

} // namespace

// The fallback store is opened at first need and then kept, so values written to it before
// Use(store) are there again after Use(nullptr).
PreferenceStore& PlayerPrefs::Current() {
    PlayerPrefsState& s = State();
    if (s.current) return *s.current;
    if (!s.inMemory) s.inMemory = PreferenceStore::OpenInMemory();
    return *s.inMemory;
}

void PlayerPrefs::Use(PreferenceStore* store) { State().current = store; }

void PlayerPrefs::SetWriteObserver(std::function<void(const std::string& key)> observer) {
    State().observer = std::move(observer);
}

int PlayerPrefs::GetInt(const std::string& key, int def) { return Current().GetInt(key, def); }

float PlayerPrefs::GetFloat(const std::string& key, float def) {
    return Current().GetFloat(key, def);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) {
    return Current().GetString(key, def);
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
    Changed(Current().SetInt(key, value), key);
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
    Changed(Current().SetFloat(key, value), key);
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Changed(Current().SetString(key, value), key);
}

bool PlayerPrefs::HasKey(const std::string& key) { return Current().HasKey(key); }

void PlayerPrefs::DeleteKey(const std::string& key) {
    // Asked before the delete, which also succeeds for an absent key; without an observer the
    // lookup is skipped.
    const bool existed = State().observer && Current().HasKey(key);
    Changed(Current().DeleteKey(key) && existed, key);
}

void PlayerPrefs::DeleteAll() {
    PreferenceStore& store = Current();
    // Listed first so the observer hears of every key that goes.
    const auto entries = State().observer ? store.Entries() : std::vector<PreferenceEntry>{};
    if (!store.DeleteAll()) return;
    for (const PreferenceEntry& entry : entries) Changed(true, entry.key);
}

} // namespace engine
