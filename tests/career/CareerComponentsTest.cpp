/*
 * Checks the career components as a scene would use them: which instance the static pointers lead
 * to, and how JSON fields fill the car catalogue, the reward table and the level record through
 * the registry. RegisterCareerTypes has to run before any type is looked up. ReadFields finds a
 * component's type by name, and the read context turns object paths into objects.
 */
#include <gtest/gtest.h>

#include <memory>

#include "career/CareerRegistration.h"
#include "career/DataManager.h"
#include "career/RaceData.h"
#include "career/RaceManager.h"
#include "career/VehiclesManager.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace {

// Stands in for the scene's object lookup: any path that is not null resolves to the one object
// given, whatever the path says. The object is borrowed and must outlive the context.
struct ObjectsByName : engine::ReadContext {
    explicit ObjectsByName(engine::GameObject* only) : only(only) {}
    void ResolveObject(const engine::Json& value, std::function<void(engine::GameObject*)> assign) override {
        assign(value.is_null() ? nullptr : only);
    }
    engine::GameObject* only;
};

// A failed ASSERT here only leaves this helper; the calling test carries on with unfilled fields,
// and its own checks then fail.
void ReadFields(const char* type, engine::Component& target, const engine::Json& fields, engine::ReadContext& ctx) {
    const engine::TypeInfo* info = engine::Registry::Get().FindComponent(type);
    ASSERT_NE(info, nullptr) << type;
    engine::ReadRecord(*info, &target, fields, ctx);
}

} // namespace

// Both objects are alive at the same time, and the pointers must lead to the components added
// last.
TEST(CareerComponents, NewestInstanceWins) {
    engine::World world;
    auto& first = world.CreateGameObject("First");
    first.AddComponent<Manager::DataManager>();
    first.AddComponent<Manager::VehiclesManager>();
    first.AddComponent<Managers::RaceManager>();
    auto& second = world.CreateGameObject("Second");
    auto& data = second.AddComponent<Manager::DataManager>();
    auto& vehicles = second.AddComponent<Manager::VehiclesManager>();
    auto& rewards = second.AddComponent<Managers::RaceManager>();

    EXPECT_EQ(Manager::DataManager::instance.get(), &data);
    EXPECT_EQ(Manager::VehiclesManager::instance.get(), &vehicles);
    EXPECT_EQ(Managers::RaceManager::instance.get(), &rewards);

    // A destroyed singleton reads as absent, never as a dangling pointer.
    world.Destroy(&second);
    // The destroyed object is gone once a frame has run. The pointer then reads null and does not
    // fall back to the instance on "First", which still exists.
    world.Frame(0.02);
    EXPECT_EQ(Manager::VehiclesManager::instance.get(), nullptr);
}

TEST(CareerComponents, SceneDataFillsTheCatalogues) {
    RegisterCareerTypes();
    engine::World world;
    auto& menu = world.CreateGameObject("Menu");
    // This object is made outside the world; the catalogue entry must point at this very object,
    // not at a copy.
    engine::GameObject carTemplate("Falcon");
    ObjectsByName ctx(&carTemplate);

    auto& vehicles = menu.AddComponent<Manager::VehiclesManager>();
    ReadFields("Manager.VehiclesManager", vehicles,
               {{"cars", {"Cars/Falcon"}},
                {"carSpecs", {{{"carName", "Falcon"}, {"carSpeed", 120}, {"maxGrip", 9}, {"upgradeNosPrice", 40}}}}},
               ctx);
    ASSERT_EQ(vehicles.cars.size(), 1u);
    EXPECT_EQ(vehicles.cars[0].get(), &carTemplate);
    ASSERT_EQ(vehicles.carSpecs.size(), 1u);
    EXPECT_EQ(vehicles.carSpecs[0].carName, "Falcon");
    EXPECT_EQ(vehicles.carSpecs[0].carSpeed, 120);
    EXPECT_EQ(vehicles.carSpecs[0].maxGrip, 9);
    EXPECT_EQ(vehicles.carSpecs[0].upgradeNosPrice, 40);
    // The data gives no fuelCapacity, so the record keeps its own default of 3.
    EXPECT_EQ(vehicles.carSpecs[0].fuelCapacity, 3);

    // This manager is registered under Managers, while the vehicles manager above is under
    // Manager; scene files must spell the prefix exactly.
    auto& table = menu.AddComponent<Managers::RaceManager>();
    ReadFields("Managers.RaceManager", table,
               {{"rewards", {{{"minimumPositionToComplete", 3}, {"target", "Finish in the top 3"}, {"fixRaceBonus", 50}}}}},
               ctx);
    ASSERT_EQ(table.rewards.size(), 1u);
    EXPECT_EQ(table.rewards[0].minimumPositionToComplete, 3);
    EXPECT_EQ(table.rewards[0].target, "Finish in the top 3");
    EXPECT_EQ(table.rewards[0].fixRaceBonus, 50);

    // RaceData is a plain record and not a component, so it is looked up by its C++ type instead
    // of by a name.
    const engine::TypeInfo* level = engine::Registry::Get().Find(typeid(RaceData));
    ASSERT_NE(level, nullptr);
    RaceData data;
    engine::ReadRecord(*level, &data, {{"typeOfRace", "Elimination"}, {"laps", 2}, {"opponents", 6}}, ctx);
    // The enum is read from the name of its value, not from a number.
    EXPECT_EQ(data.typeOfRace, TypeOfRace::Elimination);
    EXPECT_EQ(data.opponents, 6);

    // Record fields keep the order of the catalogue's columns.
    const engine::TypeInfo* specs = engine::Registry::Get().Find(typeid(Manager::CarSpecs));
    ASSERT_NE(specs, nullptr);
    std::vector<std::string> names;
    for (auto& f : specs->fields) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"carName", "fuelCapacity", "carSpeed", "carNos", "carEngine", "carGrip",
                                               "carPrice", "upgradeSpeedPrice", "upgradeNosPrice", "upgradeEnginePrice",
                                               "upgradeGripPrice", "maxSpeed", "maxNos", "maxEnginePower", "maxGrip"}));
    // Unlike the other two managers, this one is registered without a prefix.
    EXPECT_NE(engine::Registry::Get().FindComponent("DataManager"), nullptr);
}
