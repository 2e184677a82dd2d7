#pragma once
// The player's profile: int, float and text values by key, each write durable at once.
// A file store keeps its data in one SQLite database in WAL mode; a killed process never
// loses a write that returned true. Failures never throw: they are logged once per kind and
// reads fall back to the caller's default.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class PreferenceKind { Int = 0, Float = 1, String = 2 };

const char* PreferenceKindName(PreferenceKind kind);

struct PreferenceEntry {
    std::string key;
    PreferenceKind kind = PreferenceKind::Int;
    // The value as text: decimal for ints, shortest exact form for floats.
    std::string value;
};

class PreferenceStore {
public:
    static std::unique_ptr<PreferenceStore> OpenInMemory();
    // Opens or creates the profile at `path`, creating its folders. A damaged or foreign file
    // is moved aside (kept, never deleted) and a new profile started in its place; when the
    // file cannot be used at all, the store lives in memory for this run.
    static std::unique_ptr<PreferenceStore> OpenFile(const std::string& path);

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // A key stored with another kind reads as the default, as an absent one does.
    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;

    // Each returns true once the value is durable; false when it could not be stored.
    bool SetInt(const std::string& key, int value);
    bool SetFloat(const std::string& key, float value);
    bool SetString(const std::string& key, const std::string& value);

    bool HasKey(const std::string& key) const;
    bool DeleteKey(const std::string& key);
    bool DeleteAll();

    // Every entry, sorted by key (byte order).
    std::vector<PreferenceEntry> Entries() const;
    std::optional<PreferenceEntry> Find(const std::string& key) const;

    // Folds the write-ahead log into the database file. Writes never need it; a quiet moment
    // (a scene load) is a good time, and closing the store does it anyway.
    void Checkpoint();

    // The file behind the store; empty for an in-memory store (including a fallback).
    const std::string& Path() const;
    bool InMemory() const;

private:
    struct Impl;
    explicit PreferenceStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
