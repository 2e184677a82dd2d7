#pragma once
// The player's profile as the game sees it: one static read and write per key, each going
// straight to the preference store with the default of the key table. Nothing is cached.
#include <span>
#include <string>
#include <string_view>

#include "career/ProfileKeys.h"
#include "platform/core/Component.h"

namespace Manager {

struct CarSpecs;

class DataManager : public engine::Component {
public:
    static inline engine::Ref<DataManager> instance;

    void Awake() override;

    static int TotalCoins();
    static void TotalCoins(int value);
    static int TotalGems();
    static void TotalGems(int value);
    static int TotalNos();
    static void TotalNos(int value);
    static int CurrentLevel();
    static void CurrentLevel(int value);
    static std::string RaceType();
    static void RaceType(const std::string& value);
    static int Laps();
    static void Laps(int value);
    static int Opponents();
    static void Opponents(int value);
    static int UnlockedLevels();
    static void UnlockedLevels(int value);
    static int ChaptersUnlocked();
    static void ChaptersUnlocked(int value);
    static int CurrentEnvironment();
    static void CurrentEnvironment(int value);
    static int CurrentCar();
    static void CurrentCar(int value);
    static int CurrentTrackSelected();
    static void CurrentTrackSelected(int value);
    static int IsFirstTimeStart();
    static void IsFirstTimeStart(int value);
    static int IsLikeUsClick();
    static void IsLikeUsClick(int value);
    static int FirstTimeDataLoad();
    static void FirstTimeDataLoad(int value);
    static float SoundVolume();
    static void SoundVolume(float value);
    static float MusicVolume();
    static void MusicVolume(float value);
    static int AccelerationType();
    static void AccelerationType(int value);
    static int ControllerType();
    static void ControllerType(int value);
    static int GoBack();
    static void GoBack(int value);

    static int IsEnoughFuel(int index);
    static void IsEnoughFuel(int index, int fuel);

    static int GetCarSpeed(const std::string& carName);
    static void SetCarSpeed(const std::string& carName, int value);
    static int GetCarEngine(const std::string& carName);
    static void SetCarEngine(const std::string& carName, int value);
    static int GetCarNos(const std::string& carName);
    static void SetCarNos(const std::string& carName, int value);
    static int GetCarGrip(const std::string& carName);
    static void SetCarGrip(const std::string& carName, int value);

    static int GetCarSpeedUpgradeAmount(const std::string& carName);
    static void SetCarSpeedUpgradeAmount(const std::string& carName, int speed);
    static int GetCarNosUpgradePrice(const std::string& carName);
    static void SetCarNosUpgradePrice(const std::string& carName, int price);
    static int GetCarEngineUpgradeAmount(const std::string& carName);
    static void SetCarEngineUpgradeAmount(const std::string& carName, int engine);
    static int GetCarGripUpgradeAmount(const std::string& carName);
    static void SetCarGripUpgradeAmount(const std::string& carName, int grip);

    static int CarLevel(const std::string& levelName);
    static void CarLevel(const std::string& levelName, int level);

    // The first run writes every car's stats and upgrade prices from the catalogue and marks
    // the profile seeded; every later run reads them back into the catalogue, so upgrades
    // bought survive. Limits and prices of the catalogue are never stored.
    static void SyncCatalogue(std::span<CarSpecs> cars);

    // The key table, for tools that read or write the profile by key.
    static std::span<const ProfileKey> Keys() { return AllProfileKeys(); }
    static const ProfileKey* FindKey(std::string_view key) { return FindProfileKey(key); }
};

} // namespace Manager
