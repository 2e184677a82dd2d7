#pragma once
// A race scene as a scene file would build it: the race manager asking for the stored
// preferences, a DataLoader on a later object with its player car templates.
#include <memory>
#include <string>
#include <vector>

#include "career/FreshProfile.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "race/DataLoader.h"
#include "race/RaceManager.h"

class RaceScene : public FreshProfile {
protected:
    void AddCars(int count) {
        for (int i = 0; i < count; ++i) cars.push_back(std::make_unique<engine::GameObject>("Car" + std::to_string(i)));
    }

    // Adopts the scene, so that the race manager awakes with the loader already in the world.
    Tolvex::RaceManager& Load(bool withLoader = true, bool loadPreferences = true) {
        auto root = std::make_unique<engine::GameObject>("Race");
        auto& race = root->AddComponent<Tolvex::RaceManager>();
        race.loadRacePreferences = loadPreferences;
        race.playerCar = &sceneCar;
        if (withLoader) {
            auto loaderObject = std::make_unique<engine::GameObject>("Preferences");
            auto& loader = loaderObject->AddComponent<Tolvex::DataLoader>();
            for (auto& car : cars) loader.playerCars.emplace_back(car.get());
            root->AddChild(std::move(loaderObject));
        }
        world.Adopt(std::move(root));
        return race;
    }

    engine::GameObject* Car(std::size_t i) const { return cars[i].get(); }

    engine::LogCapture log;
    engine::GameObject sceneCar{"SceneCar"};
    std::vector<std::unique_ptr<engine::GameObject>> cars;
    engine::World world;
};
