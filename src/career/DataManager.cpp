/*
 * Gives the game typed access to the player's profile and keeps the car catalogue in step with it.
 * Each accessor pairs one entry of the key table with a small helper, which builds the key,
 * supplies the entry's default on a read and goes straight to PlayerPrefs. No value is kept here,
 * so a write is seen by the next read wherever it is made. SyncCatalogue builds on the per-car
 * accessors: it fills a new profile from the catalogue, or the catalogue from an existing profile.
 */
#include "career/DataManager.h"

#include "career/CarSpecs.h"
#include "platform/prefs/PlayerPrefs.h"

namespace Manager {
namespace {

using engine::PlayerPrefs;

// The key is passed apart from its entry because a composite entry holds only the prefix, while
// its default serves all the keys built from it.
int ReadInt(const ProfileKey& entry, const std::string& key) { return PlayerPrefs::GetInt(key, entry.intDefault); }
int ReadInt(const ProfileKey& entry) { return ReadInt(entry, entry.Key()); }
void WriteInt(const ProfileKey& entry, int value) { PlayerPrefs::SetInt(entry.Key(), value); }
// The part is joined to the prefix with no separator: CarSpeed with a car named "Alpha" reads
// "GetCarSpeedAlpha".
int ReadPart(const ProfileKey& entry, const std::string& part) { return ReadInt(entry, entry.Key(part)); }
void WritePart(const ProfileKey& entry, const std::string& part, int value) { PlayerPrefs::SetInt(entry.Key(part), value); }
float ReadFloat(const ProfileKey& entry) { return PlayerPrefs::GetFloat(entry.Key(), entry.floatDefault); }
void WriteFloat(const ProfileKey& entry, float value) { PlayerPrefs::SetFloat(entry.Key(), value); }

} // namespace

// The last component to wake becomes the instance. The accessors are static and work without one.
void DataManager::Awake() { instance = this; }

// In the pairs below, the overload without an argument reads and the one with an argument writes.
// Reading an absent key gives the table's default and stores nothing.
int DataManager::TotalCoins() { return ReadInt(keys::TotalCoins); }
void DataManager::TotalCoins(int value) { WriteInt(keys::TotalCoins, value); }
int DataManager::TotalGems() { return ReadInt(keys::TotalGems); }
void DataManager::TotalGems(int value) { WriteInt(keys::TotalGems, value); }
// A new profile starts with 2 here, not 0, by the key table.
int DataManager::TotalNos() { return ReadInt(keys::TotalNos); }
void DataManager::TotalNos(int value) { WriteInt(keys::TotalNos, value); }
int DataManager::CurrentLevel() { return ReadInt(keys::CurrentLevel); }
void DataManager::CurrentLevel(int value) { WriteInt(keys::CurrentLevel, value); }

std::string DataManager::RaceType() {
    // The default is a string_view in the table, so it is copied into a string for the call.
    return PlayerPrefs::GetString(keys::RaceType.Key(), std::string(keys::RaceType.textDefault));
}
void DataManager::RaceType(const std::string& value) { PlayerPrefs::SetString(keys::RaceType.Key(), value); }

// Reads as 1 when absent, so a race set up without this key still has a lap.
int DataManager::Laps() { return ReadInt(keys::Laps); }
void DataManager::Laps(int value) { WriteInt(keys::Laps, value); }
int DataManager::Opponents() { return ReadInt(keys::Opponents); }
void DataManager::Opponents(int value) { WriteInt(keys::Opponents, value); }
int DataManager::UnlockedLevels() { return ReadInt(keys::UnlockedLevels); }
void DataManager::UnlockedLevels(int value) { WriteInt(keys::UnlockedLevels, value); }
int DataManager::ChaptersUnlocked() { return ReadInt(keys::ChaptersUnlocked); }
void DataManager::ChaptersUnlocked(int value) { WriteInt(keys::ChaptersUnlocked, value); }
int DataManager::CurrentEnvironment() { return ReadInt(keys::CurrentEnvironment); }
void DataManager::CurrentEnvironment(int value) { WriteInt(keys::CurrentEnvironment, value); }
int DataManager::CurrentCar() { return ReadInt(keys::CurrentCar); }
void DataManager::CurrentCar(int value) { WriteInt(keys::CurrentCar, value); }
int DataManager::CurrentTrackSelected() { return ReadInt(keys::CurrentTrackSelected); }
void DataManager::CurrentTrackSelected(int value) { WriteInt(keys::CurrentTrackSelected, value); }
int DataManager::IsFirstTimeStart() { return ReadInt(keys::IsFirstTimeStart); }
void DataManager::IsFirstTimeStart(int value) { WriteInt(keys::IsFirstTimeStart, value); }
int DataManager::IsLikeUsClick() { return ReadInt(keys::IsLikeUsClick); }
void DataManager::IsLikeUsClick(int value) { WriteInt(keys::IsLikeUsClick, value); }
// SyncCatalogue's marker: 1 means that the profile already holds the cars' values. Writing another
// value makes the next sync overwrite them with the catalogue's.
int DataManager::FirstTimeDataLoad() { return ReadInt(keys::FirstTimeDataLoad); }
void DataManager::FirstTimeDataLoad(int value) { WriteInt(keys::FirstTimeDataLoad, value); }
// Both volumes read as 0.75 until they are first written.
float DataManager::SoundVolume() { return ReadFloat(keys::SoundVolume); }
void DataManager::SoundVolume(float value) { WriteFloat(keys::SoundVolume, value); }
float DataManager::MusicVolume() { return ReadFloat(keys::MusicVolume); }
void DataManager::MusicVolume(float value) { WriteFloat(keys::MusicVolume, value); }
int DataManager::AccelerationType() { return ReadInt(keys::AccelerationType); }
void DataManager::AccelerationType(int value) { WriteInt(keys::AccelerationType, value); }
int DataManager::ControllerType() { return ReadInt(keys::ControllerType); }
void DataManager::ControllerType(int value) { WriteInt(keys::ControllerType, value); }
int DataManager::GoBack() { return ReadInt(keys::GoBack); }
void DataManager::GoBack(int value) { WriteInt(keys::GoBack, value); }

// Despite its name this returns a number, not a yes or no, kept per car index: index 2 uses the
// key "IsEnoughFuel2", and an absent key reads as 4.
int DataManager::IsEnoughFuel(int index) { return ReadInt(keys::IsEnoughFuel, keys::IsEnoughFuel.Key(index)); }
void DataManager::IsEnoughFuel(int index, int fuel) { PlayerPrefs::SetInt(keys::IsEnoughFuel.Key(index), fuel); }

// The four ratings are kept by car name, so renaming a car in the catalogue cuts it off from its
// stored values. CarUpgradeScript reads this one as the car's maximum speed.
int DataManager::GetCarSpeed(const std::string& carName) { return ReadPart(keys::CarSpeed, carName); }
void DataManager::SetCarSpeed(const std::string& carName, int value) { WritePart(keys::CarSpeed, carName, value); }
int DataManager::GetCarEngine(const std::string& carName) { return ReadPart(keys::CarEngine, carName); }
void DataManager::SetCarEngine(const std::string& carName, int value) { WritePart(keys::CarEngine, carName, value); }
// The stored prefixes do not follow the accessor names: this one is "SetCarNos" for reads too, and
// grip uses "SetCarHandling". Changing those texts would lose the values in existing profiles.
int DataManager::GetCarNos(const std::string& carName) { return ReadPart(keys::CarNos, carName); }
void DataManager::SetCarNos(const std::string& carName, int value) { WritePart(keys::CarNos, carName, value); }
int DataManager::GetCarGrip(const std::string& carName) { return ReadPart(keys::CarGrip, carName); }
void DataManager::SetCarGrip(const std::string& carName, int value) { WritePart(keys::CarGrip, carName, value); }

// Amount and Price mean the same in this group: SyncCatalogue stores the catalogue's upgrade price
// under each of the four keys.
int DataManager::GetCarSpeedUpgradeAmount(const std::string& carName) { return ReadPart(keys::CarSpeedUpgradeAmount, carName); }
void DataManager::SetCarSpeedUpgradeAmount(const std::string& carName, int speed) {
    WritePart(keys::CarSpeedUpgradeAmount, carName, speed);
}
int DataManager::GetCarNosUpgradePrice(const std::string& carName) { return ReadPart(keys::CarNosUpgradePrice, carName); }
void DataManager::SetCarNosUpgradePrice(const std::string& carName, int price) {
    WritePart(keys::CarNosUpgradePrice, carName, price);
}
int DataManager::GetCarEngineUpgradeAmount(const std::string& carName) { return ReadPart(keys::CarEngineUpgradeAmount, carName); }
void DataManager::SetCarEngineUpgradeAmount(const std::string& carName, int engine) {
    WritePart(keys::CarEngineUpgradeAmount, carName, engine);
}
int DataManager::GetCarGripUpgradeAmount(const std::string& carName) { return ReadPart(keys::CarGripUpgradeAmount, carName); }
void DataManager::SetCarGripUpgradeAmount(const std::string& carName, int grip) {
    WritePart(keys::CarGripUpgradeAmount, carName, grip);
}

// Kept under the "VehicleLevel" prefix followed by levelName, apart from the per-car keys.
int DataManager::CarLevel(const std::string& levelName) { return ReadPart(keys::VehicleLevel, levelName); }
void DataManager::CarLevel(const std::string& levelName, int level) { WritePart(keys::VehicleLevel, levelName, level); }

// The direction of the copy depends on the marker. With a catalogue speed of 120, the first sync
// stores 120; if an upgrade then stores 135, the next sync puts 135 into the catalogue entry.
void DataManager::SyncCatalogue(std::span<CarSpecs> cars) {
    // An absent marker reads as 0, so a new profile takes this branch, as does any value other
    // than 1.
    if (FirstTimeDataLoad() != 1) {
        // Values are stored by name, so of two cars with the same name the later one would win.
        for (const CarSpecs& car : cars) {
            SetCarSpeedUpgradeAmount(car.carName, car.upgradeSpeedPrice);
            SetCarSpeed(car.carName, car.carSpeed);
            SetCarNosUpgradePrice(car.carName, car.upgradeNosPrice);
            SetCarNos(car.carName, car.carNos);
            SetCarEngineUpgradeAmount(car.carName, car.upgradeEnginePrice);
            SetCarEngine(car.carName, car.carEngine);
            SetCarGripUpgradeAmount(car.carName, car.upgradeGripPrice);
            SetCarGrip(car.carName, car.carGrip);
        }
        // Set only after the last car, so a seeding cut short is done again in full on the next
        // sync.
        FirstTimeDataLoad(1);
        return;
    }
    // Changes the caller's objects in place. The eight fields match the eight written above; a
    // stat added to one loop has to be added to the other, or upgrades to it would be lost or read
    // back as the default.
    for (CarSpecs& car : cars) {
        car.upgradeSpeedPrice = GetCarSpeedUpgradeAmount(car.carName);
        car.carSpeed = GetCarSpeed(car.carName);
        car.upgradeNosPrice = GetCarNosUpgradePrice(car.carName);
        car.carNos = GetCarNos(car.carName);
        car.upgradeEnginePrice = GetCarEngineUpgradeAmount(car.carName);
        car.carEngine = GetCarEngine(car.carName);
        car.upgradeGripPrice = GetCarGripUpgradeAmount(car.carName);
        car.carGrip = GetCarGrip(car.carName);
    }
}

} // namespace Manager
