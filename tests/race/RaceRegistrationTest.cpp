/*
 * Pins down what the race manager exposes to scene files. The race types are registered first,
 * then the manager's type info is looked up by its full name, and its field list is compared in
 * order with a fixed list. The same info then writes a newly constructed manager to JSON, which
 * has to equal a table of defaults. Members outside the field list are read straight from the
 * object, so a change to a scene field or its default shows up here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Registry.h"
#include "race/RaceManager.h"
#include "race/RaceRegistration.h"

// What a scene file can set on a race manager, and the values it starts from when the file
// says nothing: the scene editor's defaults, with enumerations by name.
TEST(RaceRegistration, RaceManagerSceneFieldsAndDefaults) {
    // The lookups below read a shared registry, and this plain test has no fixture that could have
    // filled it.
    RegisterRaceTypes();
    const engine::TypeInfo* info = engine::Registry::Get().FindComponent("Tolvex.RaceManager");
    ASSERT_NE(info, nullptr);
    // Both the short and the full name must lead to the same entry. Two failed lookups would also
    // compare equal, so the assertion that follows rules out null.
    EXPECT_EQ(engine::Registry::Get().FindComponent("DataLoader"), engine::Registry::Get().FindComponent("Tolvex.DataLoader"));
    ASSERT_NE(engine::Registry::Get().FindComponent("DataLoader"), nullptr);

    // Kept as a vector, so the order of the fields counts as well as their presence. A field that
    // is added, renamed or moved has to be changed in this list too.
    std::vector<std::string> names;
    for (auto& f : info->fields) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "aiDifficulty", "_raceType", "_raceState", "_playerSpawnPosition", "_aiSpawnType", "timerType",
                         "totalLaps", "totalRacers", "playerStartRank", "countdownFrom", "countdownDelay",
                         "initialCheckpointTime", "driftTimeLimit", "eliminationTime", "ghostAlpha", "goldDriftPoints",
                         "silverDriftPoints", "bronzeDriftPoints", "pathContainer", "spawnpointContainer",
                         "checkpointContainer", "timeTrialStartPoint", "playerCar", "playerPointer", "opponentPointer",
                         "racerName", "opponentCars", "playerName", "ghostMaterial", "continueAfterFinish", "showRacerNames",
                         "showRacerPointers", "showRaceInfoMessages", "forceWrongwayRespawn", "loadRacePreferences",
                         "allowDuplicateRacers", "assignAiRacerNames", "assignPlayerName", "enableGhostVehicle",
                         "useGhostMaterial", "enableReplay", "autoStartReplay", "showStartingGrid",
                         "timeTrialAutoDrive", "timeLimit"}));

    // Constructed outside any world and never run through a frame, so only construction has set
    // its values.
    const Tolvex::RaceManager fresh;
    // The whole object is compared, so a surplus or absent key fails as much as a wrong value.
    // Unset object references are written as null and the empty car list as an empty array. The
    // alpha is given as 0.3f because the double 0.3 is a different number.
    const engine::Json expected = {
        {"aiDifficulty", "Custom"}, {"_raceType", "Circuit"}, {"_raceState", "StartingGrid"},
        {"_playerSpawnPosition", "Randomized"}, {"_aiSpawnType", "Randomized"}, {"timerType", "CountUp"},
        {"totalLaps", 3}, {"totalRacers", 4}, {"playerStartRank", 4}, {"countdownFrom", 3},
        {"countdownDelay", 3.0f}, {"initialCheckpointTime", 10.0f}, {"driftTimeLimit", 60.0f},
        {"eliminationTime", 30.0f}, {"ghostAlpha", 0.3f}, {"goldDriftPoints", 10000.0f},
        {"silverDriftPoints", 5000.0f}, {"bronzeDriftPoints", 1000.0f}, {"pathContainer", nullptr},
        {"spawnpointContainer", nullptr}, {"checkpointContainer", nullptr}, {"timeTrialStartPoint", nullptr},
        {"playerCar", nullptr}, {"playerPointer", nullptr}, {"opponentPointer", nullptr}, {"racerName", nullptr},
        {"opponentCars", engine::Json::array()}, {"playerName", "You"}, {"ghostMaterial", nullptr}, {"continueAfterFinish", true},
        {"showRacerNames", true}, {"showRacerPointers", true}, {"showRaceInfoMessages", true},
        {"forceWrongwayRespawn", false}, {"loadRacePreferences", false}, {"allowDuplicateRacers", false},
        {"assignAiRacerNames", true}, {"assignPlayerName", true}, {"enableGhostVehicle", true},
        {"useGhostMaterial", false}, {"enableReplay", true}, {"autoStartReplay", false},
        {"showStartingGrid", false}, {"timeTrialAutoDrive", true}, {"timeLimit", false},
    };
    // The info must describe the type of the object passed with it, here the manager found by name
    // above.
    EXPECT_EQ(engine::WriteRecord(*info, &fresh), expected);

    // Runtime state starts where the race's set-up expects it.
    EXPECT_EQ(fresh._countdownTimer, 1.0f);
    EXPECT_EQ(fresh._currentCountdownTime, 0);
    // Joined into one check, so a failure says that some flag was set but not which one.
    EXPECT_FALSE(fresh.raceStarted || fresh.raceCompleted || fresh.startCountdown);
    EXPECT_FALSE(fresh.opponentNames || fresh.nameReader);
}
