#pragma once
// A small world for the computer driver: flat ground, a race manager whose state the test sets
// (no whole race is set up), a route target, and helpers that place drivers, racers and walls.
// Statistics on the drivers' cars stay switched off, so that the race core's own stuck checks
// and respawns never interfere with what the driver does.
#include <string>

#include "platform/carpackage/CarFactory.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "race/RaceManager.h"
#include "race/RaceRegistration.h"
#include "race/Statistics.h"
#include "support/DrivingFixture.h"
#include "vehicles/OpponentControl.h"
#include "vehicles/VehiclesRegistration.h"

struct OpponentWorld {
    static constexpr float kFrame = 0.125f; // a whole number of these makes every timer exact

    OpponentWorld() {
        engine::Log::SetConsole(false);
        RegisterRaceTypes();
        RegisterVehicleTypes();
        engine::Random::InitState(7);
        engine::GameObject& r = world().CreateGameObject("RaceManager");
        race = &r.AddComponent<Tolvex::RaceManager>();
        race->SetEnabled(false); // its own set-up would want a whole route and grid
        race->raceStarted = true;
        aim = &world().CreateGameObject("Target");
        aim->transform().SetPosition(engine::Vector3(0, 0, 20));
        node = &world().CreateGameObject("Node");
        node->transform().SetPosition(engine::Vector3(40, 0, 40));
    }

    engine::World& world() { return drive.world; }

    // A driver on a bare object (no car, no body), at `position` heading `yaw` degrees.
    Tolvex::OpponentControl& Driver(engine::Vector3 position = {0, 0, 0}, float yaw = 0) {
        engine::GameObject& car = world().CreateGameObject("Ai");
        car.transform().SetPositionAndRotation(position, engine::Quat::Euler(0, yaw, 0));
        return Equip(car);
    }
    // A driver in a stock car of the car package, standing on the ground.
    Tolvex::OpponentControl& DriverInCar(engine::Vector3 position = {0, 0, 0}, float yaw = 0) {
        engine::GameObject& car =
            engine::SpawnCar(world(), engine::StockCar(engine::CarKind::Balanced), position, engine::Quat::Euler(0, yaw, 0));
        return Equip(car);
    }
    Tolvex::OpponentControl& Equip(engine::GameObject& car) {
        auto& stats = car.AddComponent<Tolvex::Statistics>();
        stats.SetEnabled(false);
        stats.target = aim;
        stats.lastPassedNode = node;
        auto& ai = car.AddComponent<Tolvex::OpponentControl>();
        ai.sensorHeight = 0.5f;
        return ai;
    }

    // Another racer: Statistics and a body (held still) at the root, a car-sized box on a
    // child, as spawned cars have.
    engine::GameObject& Racer(engine::Vector3 position, bool passingThrough = false) {
        engine::GameObject& root = world().CreateGameObject("Racer");
        root.transform().SetPosition(position);
        root.AddComponent<Tolvex::Statistics>().SetEnabled(false);
        root.AddComponent<engine::Rigidbody>().isKinematic = true;
        engine::GameObject& body = world().CreateGameObject("Body", &root.transform());
        body.transform().SetLocalPosition(engine::Vector3(0, 0.8f, 0));
        if (passingThrough) body.layer = engine::Layers::IgnoreCollision;
        body.AddComponent<engine::BoxCollider>().size = engine::Vector3(1.8f, 1.1f, 4.3f);
        return body;
    }
    engine::GameObject& Wall(engine::Vector3 centre, engine::Vector3 size) {
        engine::GameObject& wall = world().CreateGameObject("Wall");
        wall.transform().SetPosition(centre);
        wall.AddComponent<engine::BoxCollider>().size = size;
        return wall;
    }

    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world().Frame(dt);
    }

    engine::LogCapture log;
    testsupport::DrivingFixture drive;
    Tolvex::RaceManager* race = nullptr;
    engine::GameObject* aim = nullptr;
    engine::GameObject* node = nullptr;
};
