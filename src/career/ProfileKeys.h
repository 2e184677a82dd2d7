#pragma once
// The profile's persisted format in one place: every key the game reads or writes, its kind
// and the default an absent key reads as. DataManager reads its defaults from here, and the
// command line uses the same table to type `--set KEY=VALUE` and to show defaults.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/prefs/PreferenceStore.h"

namespace Manager {

// What follows the prefix of a composite key. Keys are joined with no separator, so the
// variable part is whatever text comes after the prefix.
enum class KeyPart { None, CarIndex, CarName, LevelName, SceneName, TrackIndex };

struct ProfileKey {
    std::string_view name; // the whole key, or the prefix of a composite one
    engine::PreferenceKind kind = engine::PreferenceKind::Int;
    KeyPart part = KeyPart::None;
    // False for keys that have no default: their readers test for presence first.
    bool hasDefault = true;
    int intDefault = 0;
    float floatDefault = 0;
    std::string_view textDefault;

    bool composite() const { return part != KeyPart::None; }
    // The default as the store would show it ("2", "0.75", "" for an empty text), or nothing
    // for a key without one.
    std::optional<std::string> DefaultText() const;

    std::string Key() const { return std::string(name); }
    std::string Key(std::string_view variablePart) const;
    std::string Key(int index) const;
};

namespace keys {

constexpr ProfileKey IntKey(std::string_view name, int def, KeyPart part = KeyPart::None) {
    return {name, engine::PreferenceKind::Int, part, true, def, 0, {}};
}
constexpr ProfileKey FloatKey(std::string_view name, float def) {
    return {name, engine::PreferenceKind::Float, KeyPart::None, true, 0, def, {}};
}
constexpr ProfileKey TextKey(std::string_view name, std::string_view def) {
    return {name, engine::PreferenceKind::String, KeyPart::None, true, 0, 0, def};
}
constexpr ProfileKey AbsentKey(std::string_view name, engine::PreferenceKind kind, KeyPart part = KeyPart::None) {
    return {name, kind, part, false, 0, 0, {}};
}

inline constexpr ProfileKey TotalCoins = IntKey("TotalCoins", 0);
inline constexpr ProfileKey TotalGems = IntKey("TotalGems", 0);
inline constexpr ProfileKey TotalNos = IntKey("TotalNos", 2);
inline constexpr ProfileKey CurrentLevel = IntKey("CurrentLevel", 0);
inline constexpr ProfileKey RaceType = TextKey("Race_Type", "");
inline constexpr ProfileKey Laps = IntKey("Race_Laps", 1);
inline constexpr ProfileKey Opponents = IntKey("Opponents_Count", 0);
inline constexpr ProfileKey UnlockedLevels = IntKey("UnlockedLevels", 0);
inline constexpr ProfileKey ChaptersUnlocked = IntKey("ChaptersUnlocked", 0);
inline constexpr ProfileKey CurrentEnvironment = IntKey("CurrentEnvironment", 0);
inline constexpr ProfileKey CurrentCar = IntKey("CurrentCar", 0);
inline constexpr ProfileKey CurrentTrackSelected = IntKey("CurrentTrackSelected", 0);
inline constexpr ProfileKey IsFirstTimeStart = IntKey("IsFirstTimeStart", 0);
inline constexpr ProfileKey IsLikeUsClick = IntKey("IsLikeUsClick", 0);
inline constexpr ProfileKey FirstTimeDataLoad = IntKey("FirstTimeDataLoad", 0);
inline constexpr ProfileKey SoundVolume = FloatKey("SoundVolume", 0.75f);
inline constexpr ProfileKey MusicVolume = FloatKey("MusicVolume", 0.75f);
inline constexpr ProfileKey AccelerationType = IntKey("AccelerationType", 0);
inline constexpr ProfileKey ControllerType = IntKey("ControllerType", 0);
inline constexpr ProfileKey GoBack = IntKey("GoBack", 0);

inline constexpr ProfileKey IsEnoughFuel = IntKey("IsEnoughFuel", 4, KeyPart::CarIndex);
inline constexpr ProfileKey CarSpeed = IntKey("GetCarSpeed", 0, KeyPart::CarName);
inline constexpr ProfileKey CarEngine = IntKey("GetCarEngine", 0, KeyPart::CarName);
inline constexpr ProfileKey CarNos = IntKey("SetCarNos", 0, KeyPart::CarName);
inline constexpr ProfileKey CarGrip = IntKey("SetCarHandling", 0, KeyPart::CarName);
inline constexpr ProfileKey CarSpeedUpgradeAmount = IntKey("SetCarSpeedUpgradeAmount", 0, KeyPart::CarName);
inline constexpr ProfileKey CarNosUpgradePrice = IntKey("SetCarNosUpgradePrice", 0, KeyPart::CarName);
inline constexpr ProfileKey CarEngineUpgradeAmount = IntKey("SetCarEngineUpgradeAmount", 0, KeyPart::CarName);
inline constexpr ProfileKey CarGripUpgradeAmount = IntKey("SetCarGripUpgradeAmount", 0, KeyPart::CarName);
inline constexpr ProfileKey VehicleLevel = IntKey("VehicleLevel", 0, KeyPart::LevelName);

// Read and written by their components directly, not through DataManager.
inline constexpr ProfileKey BestTime = AbsentKey("BestTime", engine::PreferenceKind::String, KeyPart::SceneName);
inline constexpr ProfileKey BestTimeFloat = AbsentKey("BestTimeFloat", engine::PreferenceKind::Float, KeyPart::SceneName);
inline constexpr ProfileKey TrackIsPurchased = IntKey("TrackIsPurchased", 0, KeyPart::TrackIndex);
inline constexpr ProfileKey GdprPolicy = IntKey("GDPR_Policy", 0);
inline constexpr ProfileKey Tutorial = IntKey("Tutorial", 0);
// The mobile controls write "Touch" the first time they find the key absent.
inline constexpr ProfileKey MobileControlType = TextKey("MobileControlType", "Touch");
inline constexpr ProfileKey AutoAcceleration = AbsentKey("AutoAcceleration", engine::PreferenceKind::String);

} // namespace keys

// Every key of the profile, fixed keys and composite prefixes, in the order of the key table.
std::span<const ProfileKey> AllProfileKeys();

// The entry a whole key belongs to: a fixed key by exact match, else the composite whose
// prefix is the longest one that fits ("BestTimeFloat…" over "BestTime…"). An index part must
// be written as the game writes it (decimal, no sign but '-', no leading zeros). Null for a
// key the game never uses.
const ProfileKey* FindProfileKey(std::string_view key);

} // namespace Manager
