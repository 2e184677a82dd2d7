/*
 * Describes the career's data to the engine's field registry, tying each name used in scene files
 * to a C++ type or member. Plain records such as a car's specs or a race's rewards come first,
 * then the components, some of which hold those records in their own fields. The names are part of
 * the scene format: renaming a C++ member is harmless as long as its text here stays the same.
 */
#include "career/CareerRegistration.h"

#include "career/CarSpecs.h"
#include "career/CarUpgradeScript.h"
#include "career/DataManager.h"
#include "career/RaceData.h"
#include "career/RaceManager.h"
#include "career/Rewards.h"
#include "career/VehiclesManager.h"
#include "platform/core/Registry.h"

void RegisterCareerTypes() {
    using engine::Registry;
    using Manager::CarSpecs;
    using Managers::Rewards;

    engine::EnumNames::Declare(typeid(TypeOfRace), {"Circuit", "LapKnockout", "Elimination"});

    // A member left out here could not be set by name and would keep its default from the struct,
    // such as 3 for fuelCapacity.
    Registry::Get()
        .Record<CarSpecs>("Manager.CarSpecs")
        .Field("carName", &CarSpecs::carName)
        .Field("fuelCapacity", &CarSpecs::fuelCapacity)
        .Field("carSpeed", &CarSpecs::carSpeed)
        .Field("carNos", &CarSpecs::carNos)
        .Field("carEngine", &CarSpecs::carEngine)
        .Field("carGrip", &CarSpecs::carGrip)
        .Field("carPrice", &CarSpecs::carPrice)
        .Field("upgradeSpeedPrice", &CarSpecs::upgradeSpeedPrice)
        .Field("upgradeNosPrice", &CarSpecs::upgradeNosPrice)
        .Field("upgradeEnginePrice", &CarSpecs::upgradeEnginePrice)
        .Field("upgradeGripPrice", &CarSpecs::upgradeGripPrice)
        .Field("maxSpeed", &CarSpecs::maxSpeed)
        .Field("maxNos", &CarSpecs::maxNos)
        .Field("maxEnginePower", &CarSpecs::maxEnginePower)
        .Field("maxGrip", &CarSpecs::maxGrip);

    Registry::Get()
        .Record<RaceData>("RaceData")
        .Field("typeOfRace", &RaceData::typeOfRace)
        .Field("laps", &RaceData::laps)
        .Field("opponents", &RaceData::opponents);

    Registry::Get()
        .Record<Rewards>("Managers.Rewards")
        .Field("minimumPositionToComplete", &Rewards::minimumPositionToComplete)
        .Field("fixCoins", &Rewards::fixCoins)
        .Field("fixTokens", &Rewards::fixTokens)
        .Field("target", &Rewards::target)
        .Field("fixRaceComplete", &Rewards::fixRaceComplete)
        .Field("fixTimeBonus", &Rewards::fixTimeBonus)
        .Field("fixRaceBonus", &Rewards::fixRaceBonus);

    // No fields to register: its accessors are static and their values live in the preference
    // store, not in the component.
    Registry::Get().Component<Manager::DataManager>("Manager.DataManager");
    // The carSpecs field relies on the CarSpecs record described above.
    Registry::Get()
        .Component<Manager::VehiclesManager>("Manager.VehiclesManager")
        .Field("cars", &Manager::VehiclesManager::cars)
        .Field("carSpecs", &Manager::VehiclesManager::carSpecs);
    Registry::Get().Component<Managers::RaceManager>("Managers.RaceManager").Field("rewards", &Managers::RaceManager::rewards);
    // Only carName comes from the scene; the carController reference is left out because Awake
    // looks it up on the same object.
    Registry::Get().Component<CarUpgradeScript>("CarUpgradeScript").Field("carName", &CarUpgradeScript::carName);
}
