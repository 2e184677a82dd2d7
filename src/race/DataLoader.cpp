/*
 * Copies the stored race choices from DataManager into the scene's RaceManager: car, laps, racer
 * count and race type. Without a RaceManager it logs a warning and changes nothing.
 */
#include "race/DataLoader.h"

#include <string>

#include "career/DataManager.h"
#include "common/RaceTypes.h"
#include "platform/core/Log.h"
#include "race/RaceManager.h"

namespace Tolvex {
namespace {

// An empty name gives Drift, while a name that ParseRaceType does not recognise gives Circuit.
RaceType RaceTypeFromName(const std::string& name) {
    if (name.empty()) {
        engine::Log::Info("Race type was not loaded");
        return RaceType::Drift;
    }
    return ParseRaceType(name).value_or(RaceType::Circuit);
}

} // namespace

void DataLoader::LoadRacePreferences() {
    engine::Log::Info("Loading");
    RaceManager* race = RaceManager::instance;
    if (!race) {
        engine::Log::Warning("No RaceManager in the scene to load race preferences into");
        return;
    }

    // A profile written with a larger catalogue (or a scene missing cars) must not take the
    // race down: car 0 is always a car the player can drive.
    const int index = Manager::DataManager::CurrentCar();
    // The empty list is ruled out first because front() needs an element. With 3 cars, index 2 is
    // used as stored, while 3 or -1 falls back to car 0.
    if (playerCars.empty()) {
        engine::Log::Warning("DataLoader has no player cars; the race keeps its own player car");
    } else if (index < 0 || index >= static_cast<int>(playerCars.size())) {
        engine::Log::Warning("Stored car index " + std::to_string(index) + " has no player car in this scene (" +
                             std::to_string(playerCars.size()) + " cars); using car 0");
        race->playerCar = playerCars.front();
    } else {
        race->playerCar = playerCars[static_cast<std::size_t>(index)];
    }

    // These settings are applied even when no car could be assigned.
    race->totalLaps = Manager::DataManager::Laps();
    race->totalRacers = Manager::DataManager::Opponents();
    race->aiDifficulty = AiDifficulty::Meduim;
    race->_raceType = RaceTypeFromName(Manager::DataManager::RaceType());
}

} // namespace Tolvex
