#pragma once
// A small race scene built in code: a closed route of nodes, a grid, the race manager, the
// ranking and optionally the HUD, with helpers that move racers along the route frame by frame.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "career/FreshProfile.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "presentation/PresentationRegistration.h"
#include "race/ProgressTracker.h"
#include "race/RaceManager.h"
#include "race/RaceRegistration.h"
#include "race/RankManager.h"
#include "race/Statistics.h"
#include "race/WaypointCircuit.h"

class RaceTrack : public FreshProfile {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    RaceTrack() {
        RegisterRaceTypes();
        RegisterPresentationTypes();
        engine::Log::SetConsole(false);
    }

    // A rectangle of `width` x `depth` with a node every `spacing` units, driven clockwise
    // seen from above (along +z first, then +x).
    static std::vector<engine::Vector3> Rectangle(float width, float depth, float spacing) {
        std::vector<engine::Vector3> pts;
        for (float z = 0; z < depth; z += spacing) pts.emplace_back(0, 0, z);
        for (float x = 0; x < width; x += spacing) pts.emplace_back(x, 0, depth);
        for (float z = depth; z > 0; z -= spacing) pts.emplace_back(width, 0, z);
        for (float x = width; x > 0; x -= spacing) pts.emplace_back(x, 0, 0);
        return pts;
    }

    Tolvex::WaypointCircuit& MakeRoute(const std::vector<engine::Vector3>& nodes) {
        auto root = std::make_unique<engine::GameObject>("Route");
        auto& circuit = root->AddComponent<Tolvex::WaypointCircuit>();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            auto node = std::make_unique<engine::GameObject>("Node" + std::to_string(i));
            node->transform().SetLocalPosition(nodes[i]);
            circuit.waypointList.items.emplace_back(&root->AddChild(std::move(node)));
        }
        route = &world.Adopt(std::move(root));
        return circuit;
    }

    // The race manager and the ranking; the race manager sets itself up at the first frame.
    Tolvex::RaceManager& MakeRace(RaceType type = RaceType::Circuit) {
        engine::GameObject& o = world.CreateGameObject("RaceManager");
        ranks = &o.AddComponent<Tolvex::RankManager>();
        race = &o.AddComponent<Tolvex::RaceManager>();
        race->_raceType = type;
        race->pathContainer = route;
        race->countdownDelay = 0;
        return *race;
    }

    // A racer already on the track (no spawning), at route distance `at`.
    Tolvex::Statistics& AddRacer(const std::string& name, float at = 0, bool player = false) {
        engine::GameObject& car = world.CreateGameObject(name);
        if (player) car.tag = "Player";
        car.transform().SetPosition(route->GetComponent<Tolvex::WaypointCircuit>()->GetRoutePosition(at));
        auto& stats = car.AddComponent<Tolvex::Statistics>();
        stats.racerDetails.racerName = name;
        car.AddComponent<Tolvex::ProgressTracker>();
        return stats;
    }

    // A racer template, as the race manager copies it onto the grid.
    std::unique_ptr<engine::GameObject> Template(const std::string& name, bool player = false) {
        auto car = std::make_unique<engine::GameObject>(name);
        if (player) car->tag = "Player";
        auto& stats = car->AddComponent<Tolvex::Statistics>();
        stats.racerDetails.vehicleName = name + " GT";
        car->AddComponent<Tolvex::ProgressTracker>();
        return car;
    }

    // A grid of `slots` slots behind the start, one behind the other.
    engine::GameObject& MakeGrid(int slots) {
        engine::GameObject& grid = world.CreateGameObject("Grid");
        for (int i = 0; i < slots; ++i) {
            engine::GameObject& slot = world.CreateGameObject("Slot" + std::to_string(i + 1), &grid.transform());
            slot.transform().SetPosition(engine::Vector3(0, 0, -5.0f * static_cast<float>(i + 1)));
        }
        if (race) race->spawnpointContainer = &grid;
        return grid;
    }

    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world.Frame(dt);
    }

    // Moves each car `speed` units per second along the route for `seconds`, one frame at a time.
    void Drive(const std::vector<std::pair<Tolvex::Statistics*, float>>& cars, float seconds, float dt = kFrame) {
        Tolvex::WaypointCircuit* circuit = route->GetComponent<Tolvex::WaypointCircuit>();
        const int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int f = 0; f < frames; ++f) {
            for (auto& [stats, speed] : cars) {
                float& d = driven_[stats];
                d += speed * dt;
                engine::Transform& t = stats->transform();
                t.SetPosition(circuit->GetRoutePosition(d));
                t.SetRotation(engine::Quat::LookRotation(circuit->GetRoutePoint(d).direction));
            }
            world.Frame(dt);
        }
    }
    void StartDistance(Tolvex::Statistics* s, float d) { driven_[s] = d; }

    engine::LogCapture log;
    engine::World world;
    engine::GameObject* route = nullptr;
    Tolvex::RaceManager* race = nullptr;
    Tolvex::RankManager* ranks = nullptr;

private:
    std::map<Tolvex::Statistics*, float> driven_;
};
