/*
 * Builds profile keys and their default texts, and finds the table entry that a complete key
 * belongs to. The lookup compares a key with each entry's name and lets PartFits judge the text
 * left over, so fixed and composite keys go through the same loop.
 */
#include "career/ProfileKeys.h"

#include <array>
#include <charconv>

namespace Manager {
namespace {

// A key declared in the header but not listed here still works through its accessor, yet
// FindProfileKey would not know it.
constexpr std::array kKeys{
    keys::TotalCoins, keys::TotalGems, keys::TotalNos, keys::CurrentLevel, keys::RaceType,
    keys::Laps, keys::Opponents, keys::UnlockedLevels, keys::ChaptersUnlocked,
    keys::CurrentEnvironment, keys::CurrentCar, keys::CurrentTrackSelected,
    keys::IsFirstTimeStart, keys::IsLikeUsClick, keys::FirstTimeDataLoad, keys::SoundVolume,
    keys::MusicVolume, keys::AccelerationType, keys::ControllerType, keys::GoBack,
    keys::IsEnoughFuel, keys::CarSpeed, keys::CarEngine, keys::CarNos, keys::CarGrip,
    keys::CarSpeedUpgradeAmount, keys::CarNosUpgradePrice, keys::CarEngineUpgradeAmount,
    keys::CarGripUpgradeAmount, keys::VehicleLevel, keys::BestTime, keys::BestTimeFloat,
    keys::TrackIsPurchased, keys::GdprPolicy, keys::Tutorial, keys::MobileControlType,
    keys::AutoAcceleration,
};

// Only the exact text std::to_string gives: "IsEnoughFuel01" is a key the game never reads.
bool IsIndexText(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Reading must use up the whole text, which rejects "1x"; converting back then rejects "01"
    // and "-0". An empty text already fails to parse.
    return ec == std::errc() && ptr == end && std::to_string(value) == text;
}

bool PartFits(KeyPart part, std::string_view variable) {
    switch (part) {
    case KeyPart::CarIndex:
    case KeyPart::TrackIndex: return IsIndexText(variable);
    case KeyPart::None: return variable.empty();
    // Car, level and scene names may be any text, even an empty one.
    default: return true;
    }
}

} // namespace

std::optional<std::string> ProfileKey::DefaultText() const {
    if (!hasDefault) return std::nullopt;
    switch (kind) {
    case engine::PreferenceKind::Int: return std::to_string(intDefault);
    case engine::PreferenceKind::Float: {
        char buffer[32];
        // Writes the shortest text that reads back as the same float, such as "0.75". It adds no
        // terminating zero, so the string is built from the two pointers.
        auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, floatDefault);
        return std::string(buffer, ec == std::errc() ? ptr : buffer);
    }
    case engine::PreferenceKind::String: return std::string(textDefault);
    }
    return std::nullopt;
}

std::string ProfileKey::Key(std::string_view variablePart) const {
    std::string key(name);
    key += variablePart;
    return key;
}

std::string ProfileKey::Key(int index) const { return Key(std::to_string(index)); }

// The table has static storage, so this span and the pointers from FindProfileKey stay valid.
std::span<const ProfileKey> AllProfileKeys() { return kKeys; }

const ProfileKey* FindProfileKey(std::string_view key) {
    const ProfileKey* best = nullptr;
    for (const ProfileKey& entry : kKeys) {
        if (!key.starts_with(entry.name)) continue;
        if (!PartFits(entry.part, key.substr(entry.name.size()))) continue;
        // A fixed entry gets here only with nothing left over, so it is an exact match and beats a
        // composite found earlier.
        if (!entry.composite()) return &entry;
        // "BestTimeFloatCity" fits BestTime with "FloatCity" left over and BestTimeFloat with
        // "City"; the longer prefix wins in either table order.
        if (!best || entry.name.size() > best->name.size()) best = &entry;
    }
    return best;
}

} // namespace Manager
