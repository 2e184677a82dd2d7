/*
 * Tells the engine's field registry which race components and records exist and which of their
 * fields scene data may set. Enumeration names are declared by position, and each type is then
 * chained with its field names and member pointers. RegisterRaceTypes covers the race manager and
 * the data loader and ends by calling RegisterRaceCoreTypes, which covers the route, markers,
 * statistics, ranking and drift scoring. A member that is not listed here stays out of scene data,
 * so a new setting needs its own entry.
 */
#include "race/RaceRegistration.h"

#include <string>
#include <string_view>
#include <vector>

#include "common/RaceTypes.h"
#include "platform/core/Registry.h"
#include "platform/render/RenderFieldCodecs.h"
#include "race/Brakezone.h"
#include "race/Checkpoint.h"
#include "race/CheckpointContainer.h"
#include "race/DataLoader.h"
#include "race/DriftPointController.h"
#include "race/ProgressTracker.h"
#include "race/RaceManager.h"
#include "race/RankManager.h"
#include "race/SpawnpointContainer.h"
#include "race/Statistics.h"
#include "race/WaypointCircuit.h"

namespace {

// Builds the name list by asking `nameOf` for the values 0 to count - 1, so a name's place in the
// list is its enum value. This needs an enum numbered from 0 without gaps and a `count` that grows
// with it: with 7, the values 0 to 6 get names and a value 7 would have none.
template <typename E> void DeclareNames(std::string_view (*nameOf)(E), int count) {
    std::vector<std::string> names;
    // Each view is copied into a string of its own, so the list does not lean on the storage
    // behind `nameOf`.
    for (int i = 0; i < count; ++i) names.emplace_back(nameOf(static_cast<E>(i)));
    engine::EnumNames::Declare(typeid(E), std::move(names));
}

} // namespace

void RegisterRaceTypes() {
    using engine::Registry;
    using Tolvex::RaceManager;

    // The counts are written by hand and must match the enumerations: a value added to one of them
    // also needs its count raised here.
    DeclareNames(RaceTypeName, 7);
    DeclareNames(RaceStateName, 6);
    DeclareNames(AiDifficultyName, 4);
    DeclareNames(TimerTypeName, 2);
    // These two lists are typed out instead of coming from a name function, so their order must
    // follow the enum: Randomized is 0 and Selected is 1.
    engine::EnumNames::Declare(typeid(Tolvex::PlayerSpawnPosition), {"Randomized", "Selected"});
    engine::EnumNames::Declare(typeid(Tolvex::AISpawnType), {"Randomized", "Order"});

    // Runtime state (countdown progress, lap length, spawned slots, names left, race flags) is
    // not scene data: it is left out so that a scene cannot set it and a copy starts afresh.
    Registry::Get()
        .Component<RaceManager>("Tolvex.RaceManager")
        .Field("aiDifficulty", &RaceManager::aiDifficulty)
        .Field("_raceType", &RaceManager::_raceType)
        .Field("_raceState", &RaceManager::_raceState)
        .Field("_playerSpawnPosition", &RaceManager::_playerSpawnPosition)
        .Field("_aiSpawnType", &RaceManager::_aiSpawnType)
        .Field("timerType", &RaceManager::timerType)
        .Field("totalLaps", &RaceManager::totalLaps)
        .Field("totalRacers", &RaceManager::totalRacers)
        .Field("playerStartRank", &RaceManager::playerStartRank)
        .Field("countdownFrom", &RaceManager::countdownFrom)
        .Field("countdownDelay", &RaceManager::countdownDelay)
        .Field("initialCheckpointTime", &RaceManager::initialCheckpointTime)
        .Field("driftTimeLimit", &RaceManager::driftTimeLimit)
        .Field("eliminationTime", &RaceManager::eliminationTime)
        .Field("ghostAlpha", &RaceManager::ghostAlpha)
        .Field("goldDriftPoints", &RaceManager::goldDriftPoints)
        .Field("silverDriftPoints", &RaceManager::silverDriftPoints)
        .Field("bronzeDriftPoints", &RaceManager::bronzeDriftPoints)
        .Field("pathContainer", &RaceManager::pathContainer)
        .Field("spawnpointContainer", &RaceManager::spawnpointContainer)
        .Field("checkpointContainer", &RaceManager::checkpointContainer)
        .Field("timeTrialStartPoint", &RaceManager::timeTrialStartPoint)
        .Field("playerCar", &RaceManager::playerCar)
        .Field("playerPointer", &RaceManager::playerPointer)
        .Field("opponentPointer", &RaceManager::opponentPointer)
        .Field("racerName", &RaceManager::racerName)
        .Field("opponentCars", &RaceManager::opponentCars)
        .Field("playerName", &RaceManager::playerName)
        .Field("ghostMaterial", &RaceManager::ghostMaterial)
        .Field("continueAfterFinish", &RaceManager::continueAfterFinish)
        .Field("showRacerNames", &RaceManager::showRacerNames)
        .Field("showRacerPointers", &RaceManager::showRacerPointers)
        .Field("showRaceInfoMessages", &RaceManager::showRaceInfoMessages)
        .Field("forceWrongwayRespawn", &RaceManager::forceWrongwayRespawn)
        .Field("loadRacePreferences", &RaceManager::loadRacePreferences)
        .Field("allowDuplicateRacers", &RaceManager::allowDuplicateRacers)
        .Field("assignAiRacerNames", &RaceManager::assignAiRacerNames)
        .Field("assignPlayerName", &RaceManager::assignPlayerName)
        .Field("enableGhostVehicle", &RaceManager::enableGhostVehicle)
        .Field("useGhostMaterial", &RaceManager::useGhostMaterial)
        .Field("enableReplay", &RaceManager::enableReplay)
        .Field("autoStartReplay", &RaceManager::autoStartReplay)
        .Field("showStartingGrid", &RaceManager::showStartingGrid)
        .Field("timeTrialAutoDrive", &RaceManager::timeTrialAutoDrive)
        .Field("timeLimit", &RaceManager::timeLimit);

    Registry::Get().Component<Tolvex::DataLoader>("Tolvex.DataLoader").Field("playerCars", &Tolvex::DataLoader::playerCars);

    RegisterRaceCoreTypes();
}

// Called by itself, this leaves out RaceManager, DataLoader and the enumeration names declared
// above. The checkpoint names are declared here because Checkpoint belongs to this group.
void RegisterRaceCoreTypes() {
    using engine::Registry;
    using namespace Tolvex;

    engine::EnumNames::Declare(typeid(CheckpointType), {"Speedtrap", "TimeCheckpoint"});

    Registry::Get().Record<WaypointList>("Tolvex.WaypointList").Field("circuit", &WaypointList::circuit).Field("items", &WaypointList::items);
    Registry::Get()
        .Component<WaypointCircuit>("Tolvex.WaypointCircuit")
        .Field("waypointList", &WaypointCircuit::waypointList)
        .Field("showPath", &WaypointCircuit::showPath)
        .Field("pathSmoothness", &WaypointCircuit::pathSmoothness)
        .Field("pathColor", &WaypointCircuit::pathColor);
    Registry::Get()
        .Component<SpawnpointContainer>("Tolvex.SpawnpointContainer")
        .Field("spawnpoints", &SpawnpointContainer::spawnpoints)
        .Field("spawnpointColor", &SpawnpointContainer::spawnpointColor);
    // Listed without fields, so just the type name is made known.
    Registry::Get().Component<CheckpointContainer>("Tolvex.CheckpointContainer");
    // `checkpointType` decides in which race mode Statistics collects the gate. `timeToAdd`
    // matters for time checkpoints; a speed trap scores the car's speed instead.
    Registry::Get()
        .Component<Checkpoint>("Tolvex.Checkpoint")
        .Field("checkpointType", &Checkpoint::checkpointType)
        .Field("timeToAdd", &Checkpoint::timeToAdd);
    Registry::Get().Component<Brakezone>("Tolvex.Brakezone").Field("targetSpeed", &Brakezone::targetSpeed);

    // Per-racer runtime state (laps, timers, passed nodes, flags) starts fresh in every copy.
    Registry::Get()
        .Component<ProgressTracker>("Tolvex.ProgressTracker")
        .Field("lookAheadForTargetOffset", &ProgressTracker::lookAheadForTargetOffset)
        .Field("lookAheadForTargetFactor", &ProgressTracker::lookAheadForTargetFactor)
        .Field("lookAheadForSpeedOffset", &ProgressTracker::lookAheadForSpeedOffset)
        .Field("lookAheadForSpeedFactor", &ProgressTracker::lookAheadForSpeedFactor);
    // RacerDetails is a plain struct with no component base, so it goes in as a record.
    Registry::Get()
        .Record<RacerDetails>("Tolvex.RacerDetails")
        .Field("racerName", &RacerDetails::racerName)
        .Field("vehicleName", &RacerDetails::vehicleName);
    // The lap number and the lists of passed nodes and checkpoints stay out, since
    // Statistics::Start sets them up. `_registerDistance` is how near the racer's `target` must
    // come to a route node for the node to count.
    Registry::Get()
        .Component<Statistics>("Tolvex.Statistics")
        .Field("racerDetails", &Statistics::racerDetails)
        .Field("_registerDistance", &Statistics::_registerDistance);
    // No fields here either: RankManager::RefreshRacerCount fills the ranking lists from the
    // racers in the scene.
    Registry::Get().Component<RankManager>("Tolvex.RankManager");
    // These are tuning values. The running totalDriftPoints, which RankManager compares with the
    // medal thresholds, is left out.
    Registry::Get()
        .Component<DriftPointController>("Tolvex.DriftPointController")
        .Field("minDriftSpeed", &DriftPointController::minDriftSpeed)
        .Field("driftSuccessTime", &DriftPointController::driftSuccessTime)
        .Field("multiplyRate", &DriftPointController::multiplyRate)
        .Field("maxMultiply", &DriftPointController::maxMultiply);
}
