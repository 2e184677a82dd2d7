/*
 * Checks how stored race preferences reach the RaceManager when a race scene loads. Each test
 * writes values through DataManager or leaves the profile fresh, loads the scene with Load, and
 * compares the manager's fields and the log with what was stored. Together they cover normal
 * values, unusable ones, and scenes where the loader is absent or not asked to run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career/DataManager.h"
#include "race/RaceSceneFixture.h"

using engine::LogLevel;
using Manager::DataManager;

namespace {
using DataLoaderScene = RaceScene;
}

TEST_F(DataLoaderScene, FreshProfileGivesCarZeroOneLapNoRacersAndDrift) {
    AddCars(3);
    Tolvex::RaceManager& race = Load();

    EXPECT_EQ(race.playerCar.get(), Car(0));
    EXPECT_EQ(race.totalLaps, 1);
    EXPECT_EQ(race.totalRacers, 0) << "taken as stored; the race's set-up raises it to 1";
    EXPECT_EQ(race.aiDifficulty, AiDifficulty::Meduim);
    EXPECT_EQ(race._raceType, RaceType::Drift);
    // Guards the index below: at least two lines are expected, with "Loading" first.
    ASSERT_GE(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].text, "Loading");
    EXPECT_EQ(log.lines()[0].level, LogLevel::Information);
    EXPECT_TRUE(log.Contains(LogLevel::Information, "Race type was not loaded"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(DataLoaderScene, StoredValuesReachTheRaceManagerAsStored) {
    AddCars(3);
    // Index 2 is the last of the three cars, the highest value that needs no fallback.
    DataManager::CurrentCar(2);
    DataManager::Laps(5);
    DataManager::Opponents(6);
    DataManager::RaceType("TimeTrial");
    Tolvex::RaceManager& race = Load();

    EXPECT_EQ(race.playerCar.get(), Car(2));
    EXPECT_EQ(race.totalLaps, 5);
    EXPECT_EQ(race.totalRacers, 6);
    EXPECT_EQ(race._raceType, RaceType::TimeTrial);
}

// Case and spaces count, so "drift" and " Drift" are unknown names and give Circuit. An empty name
// is different: it gives Drift and logs that no type was loaded.
TEST_F(DataLoaderScene, RaceTypeNamesMatchExactly) {
    struct Row {
        std::string stored;
        RaceType expected;
    };
    const std::vector<Row> rows{
        {"Circuit", RaceType::Circuit},         {"LapKnockout", RaceType::LapKnockout},
        {"TimeTrial", RaceType::TimeTrial},     {"SpeedTrap", RaceType::SpeedTrap},
        {"Checkpoints", RaceType::Checkpoints}, {"Elimination", RaceType::Elimination},
        {"Drift", RaceType::Drift},             {"", RaceType::Drift},
        {"drift", RaceType::Circuit},           {"circuit ", RaceType::Circuit},
        {"Checkpoint", RaceType::Circuit},      {" Drift", RaceType::Circuit},
    };
    AddCars(1);
    // The scene loads once; each row then calls the loader again on the same RaceManager.
    Tolvex::RaceManager& race = Load();
    auto* loader = world.FindObjectOfType<Tolvex::DataLoader>();
    ASSERT_NE(loader, nullptr);

    for (const Row& row : rows) {
        SCOPED_TRACE("\"" + row.stored + "\"");
        DataManager::RaceType(row.stored);
        // Start from another mode, so that a load that changes nothing shows.
        race._raceType = row.expected == RaceType::SpeedTrap ? RaceType::Circuit : RaceType::SpeedTrap;
        // Without this, the message logged for the empty name would still be found when later rows
        // are checked.
        log.Clear();
        loader->LoadRacePreferences();
        EXPECT_EQ(race._raceType, row.expected);
        EXPECT_EQ(log.Contains(LogLevel::Information, "Race type was not loaded"), row.stored.empty());
    }
}

// The stored index comes from the menu's catalogue; a race scene with fewer cars must still
// start, with a car the player owns.
TEST_F(DataLoaderScene, CarIndexWithoutAPlayerCarFallsBackToCarZero) {
    AddCars(3);
    // With cars 0 to 2, 3 is the first index past the end, -1 lies below the range and 100 far
    // above it.
    for (int stored : {3, -1, 100}) {
        SCOPED_TRACE(stored);
        DataManager::CurrentCar(stored);
        // The warning count must be exactly 1 for each pass, so lines from the previous load are
        // dropped.
        log.Clear();
        Tolvex::RaceManager& race = Load();
        EXPECT_EQ(race.playerCar.get(), Car(0));
        ASSERT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Stored car index " + std::to_string(stored) +
                                                        " has no player car in this scene (3 cars); using car 0"));
        EXPECT_EQ(DataManager::CurrentCar(), stored) << "the profile is left as it is";
    }
}

// With no player cars even index 0 has nothing to point to, so the car already set in the scene
// stays and one warning is logged.
TEST_F(DataLoaderScene, EmptyPlayerCarListKeepsTheScenesCar) {
    DataManager::Laps(4);
    Tolvex::RaceManager& race = Load();
    EXPECT_EQ(race.playerCar.get(), &sceneCar);
    EXPECT_EQ(race.totalLaps, 4) << "the other preferences still load";
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(DataLoaderScene, MissingLoaderWarnsAndKeepsTheSceneValues) {
    DataManager::Laps(7);
    Tolvex::RaceManager& race = Load(/*withLoader=*/false);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Add a DataLoader component to your scene to load race preferences!"));
    // Seven laps are stored, but without a loader the scene's own 3 laps, 4 racers, custom
    // difficulty and Circuit type stay.
    EXPECT_EQ(race.totalLaps, 3);
    EXPECT_EQ(race.totalRacers, 4);
    EXPECT_EQ(race.aiDifficulty, AiDifficulty::Custom);
    EXPECT_EQ(race._raceType, RaceType::Circuit);
    EXPECT_EQ(race.playerCar.get(), &sceneCar);
}

TEST_F(DataLoaderScene, NothingLoadsWhenTheRaceDoesNotAsk) {
    AddCars(2);
    DataManager::Laps(7);
    Tolvex::RaceManager& race = Load(/*withLoader=*/true, /*loadPreferences=*/false);
    // The manager still registers itself as the instance when preferences are switched off; only
    // the loading is skipped, and nothing is logged.
    EXPECT_EQ(Tolvex::RaceManager::instance.get(), &race);
    EXPECT_EQ(race.totalLaps, 3);
    EXPECT_EQ(race.playerCar.get(), &sceneCar);
    EXPECT_TRUE(log.lines().empty());
}
