/*
 * Gives race tests a world they can fill piece by piece and then step at a fixed rate. The parts
 * depend on each other: the route comes first, then the race manager that points to it, then the
 * grid that is attached to the manager, and Build does this in order. The world owns the scene
 * objects, while the fixture keeps plain pointers to them and owns the car templates itself.
 * Frames only lets time pass; Drive also sets the cars along the route before each frame and
 * reports finish line crossings.
 */
#pragma once
// A small race scene built in code: a closed route of nodes, a grid, the race manager, the
// ranking and optionally the HUD, with helpers that move racers along the route frame by frame.
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "career/FreshProfile.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "presentation/PresentationRegistration.h"
#include "presentation/RaceUI.h"
#include "race/ProgressTracker.h"
#include "race/RaceManager.h"
#include "race/RaceRegistration.h"
#include "race/RankManager.h"
#include "race/Statistics.h"
#include "race/WaypointCircuit.h"

// The pointers to route, race, ranks, HUD and finish line are set by the Make helpers and are not
// reset when a test replaces the scene. After a replacement, call the helpers again before using
// them.
class RaceTrack : public FreshProfile {
protected:
    // The tests turn seconds into frame counts with this step, 60 frames to a second, so changing
    // it shifts their timings.
    static constexpr float kFrame = 1.0f / 60.0f;

    // The log capture and the world are members, so they already exist when this body runs. The
    // types are registered before a scene is built from them.
    RaceTrack() {
        tolvex::app::RegisterGameTypes();
        engine::Log::SetConsole(false);
        world.ReplaceScene("TestTrack", {});
    }

    // A rectangle of `width` x `depth` with a node every `spacing` units, driven clockwise
    // seen from above (along +z first, then +x).
    static std::vector<engine::Vector3> Rectangle(float width, float depth, float spacing) {
        // Each side leaves out its far corner and the next side starts with it, so no corner
        // appears twice. 100 by 100 with a spacing of 25 gives 4 nodes a side, 16 in all. The
        // spacing must be above zero or the loops do not end.
        std::vector<engine::Vector3> pts;
        for (float z = 0; z < depth; z += spacing) pts.emplace_back(0, 0, z);
        for (float x = 0; x < width; x += spacing) pts.emplace_back(x, 0, depth);
        for (float z = depth; z > 0; z -= spacing) pts.emplace_back(width, 0, z);
        for (float x = width; x > 0; x -= spacing) pts.emplace_back(x, 0, 0);
        return pts;
    }

    // The route is put together outside the world and adopted once complete, so the circuit enters
    // the world with all of its nodes listed.
    Tolvex::WaypointCircuit& MakeRoute(const std::vector<engine::Vector3>& nodes) {
        auto root = std::make_unique<engine::GameObject>("Route");
        auto& circuit = root->AddComponent<Tolvex::WaypointCircuit>();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            auto node = std::make_unique<engine::GameObject>("Node" + std::to_string(i));
            node->transform().SetLocalPosition(nodes[i]);
            // AddChild takes over the node and the circuit's list only refers to it. The order of
            // this list is the order in which the nodes were given.
            circuit.waypointList.items.emplace_back(&root->AddChild(std::move(node)));
        }
        route = &world.Adopt(std::move(root));
        return circuit;
    }

    // The race manager and the ranking; the race manager sets itself up at the first frame.
    Tolvex::RaceManager& MakeRace(RaceType type = RaceType::Circuit) {
        // Call MakeRoute first, as the manager takes the current route pointer as its path
        // container. The delay is 0 here instead of the manager's default of 3 seconds, so the
        // cars go 4 seconds into a countdown.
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
        // Needs a route, which is read here without a check. The position given is not passed on
        // to Drive, which starts an unknown car at distance 0; use StartDistance to drive on from
        // somewhere else.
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
        // The template belongs to no world and the caller owns it. It must live as long as a race
        // manager refers to it.
        auto car = std::make_unique<engine::GameObject>(name);
        if (player) car->tag = "Player";
        auto& stats = car->AddComponent<Tolvex::Statistics>();
        stats.racerDetails.vehicleName = name + " GT";
        car->AddComponent<Tolvex::ProgressTracker>();
        return car;
    }

    // A grid of `slots` slots behind the start, one behind the other.
    engine::GameObject& MakeGrid(int slots) {
        // Slot i lies at z = -5(i + 1), so the first three are at -5, -10 and -15. PlayerSlot
        // turns this formula round, so both must change together. Zero slots give an empty
        // container.
        engine::GameObject& grid = world.CreateGameObject("Grid");
        for (int i = 0; i < slots; ++i) {
            engine::GameObject& slot = world.CreateGameObject("Slot" + std::to_string(i + 1), &grid.transform());
            slot.transform().SetPosition(engine::Vector3(0, 0, -5.0f * static_cast<float>(i + 1)));
        }
        // The grid is attached only to a race manager that already exists, so MakeRace has to come
        // before this.
        if (race) race->spawnpointContainer = &grid;
        return grid;
    }

    engine::ui::Text& MakeText(const std::string& name, engine::GameObject& parent) {
        return world.CreateGameObject(name, &parent.transform()).AddComponent<engine::ui::Text>();
    }
    engine::GameObject& MakePanel(const std::string& name, engine::GameObject& parent) {
        return world.CreateGameObject(name, &parent.transform());
    }
    // The returned row only points to its texts; the world owns them through the row's object.
    Tolvex::RacerInfoUI MakeRow(const std::string& name, engine::GameObject& parent) {
        engine::GameObject& row = MakePanel(name, parent);
        Tolvex::RacerInfoUI r;
        r.position = &MakeText("Position", row);
        r.name = &MakeText("Name", row);
        r.vehicleName = &MakeText("Vehicle", row);
        r.bestLapTime = &MakeText("Best", row);
        r.totalTime = &MakeText("Total", row);
        return r;
    }

    // The race HUD with every panel, text and table of `rows` rows wired, as a race scene has it.
    Tolvex::RaceUI& MakeHud(int rows = 4) {
        // Tests that follow the set-up call this before their first frame, so the HUD is there
        // when the manager fills the grid.
        engine::GameObject& canvas = world.CreateGameObject("Canvas");
        auto& ui = canvas.AddComponent<Tolvex::RaceUI>();
        ui.fadeOnStart = false;
        engine::GameObject& grid = MakePanel("StartingGridPanel", canvas);
        engine::GameObject& racing = MakePanel("RacePanel", canvas);
        engine::GameObject& pause = MakePanel("PausePanel", canvas);
        engine::GameObject& fail = MakePanel("FailPanel", canvas);
        engine::GameObject& complete = MakePanel("CompletePanel", canvas);
        engine::GameObject& replay = MakePanel("ReplayPanel", canvas);
        ui.startingGridPanel = &grid;
        ui.racePanel = &racing;
        ui.pausePanel = &pause;
        ui.failRacePanel = &fail;
        ui.raceCompletePanel = &complete;
        ui.replayPanel = &replay;
        auto& r = ui.racingUI;
        r.rank = &MakeText("Rank", racing);
        r.lap = &MakeText("Lap", racing);
        r.currentLapTime = &MakeText("CurrentLap", racing);
        r.previousLapTime = &MakeText("PreviousLap", racing);
        r.bestLapTime = &MakeText("BestLap", racing);
        r.totalTime = &MakeText("TotalTime", racing);
        r.countdown = &MakeText("Countdown", racing);
        r.raceInfo = &MakeText("RaceInfo", racing);
        r.finishedText = &MakeText("Finished", racing);
        r.wrongwayText = &MakeText("WrongWay", racing);
        r.wrongwayImage = &world.CreateGameObject("WrongWayImage", &racing.transform()).AddComponent<engine::ui::Image>();
        engine::GameObject& standings = MakePanel("Standings", racing);
        ui.failTitle = &MakeText("FailTitle", fail);
        ui.failReason = &MakeText("FailReason", fail);
        engine::GameObject& results = MakePanel("Results", complete);
        engine::GameObject& drift = MakePanel("DriftResults", complete);
        ui.raceResultsPanel = &results;
        ui.driftResultsPanel = &drift;
        ui.driftResults.totalPoints = &MakeText("TotalPoints", drift);
        ui.driftResults.driftRaceTime = &MakeText("DriftTime", drift);
        ui.driftResults.bestDrift = &MakeText("BestDrift", drift);
        ui.driftResults.longestDrift = &MakeText("LongestDrift", drift);
        ui.driftResults.gold = &world.CreateGameObject("Gold", &drift.transform()).AddComponent<engine::ui::Image>();
        ui.driftResults.silver = &world.CreateGameObject("Silver", &drift.transform()).AddComponent<engine::ui::Image>();
        ui.driftResults.bronze = &world.CreateGameObject("Bronze", &drift.transform()).AddComponent<engine::ui::Image>();
        ui.rewardTexts.rewardCurrency = &MakeText("RewardCurrency", complete);
        ui.rewardTexts.rewardVehicle = &MakeText("RewardVehicle", complete);
        ui.rewardTexts.rewardTrack = &MakeText("RewardTrack", complete);
        // The starting grid, the standings and the results get the same number of rows, each under
        // its own panel. There may be more rows than racers: one test uses 6 rows for 4 racers and
        // expects the spare standings rows to be hidden.
        for (int i = 0; i < rows; ++i) {
            ui.startingGrid.push_back(MakeRow("GridRow" + std::to_string(i), grid));
            r.inRaceStandings.push_back(MakeRow("StandingRow" + std::to_string(i), standings));
            ui.raceResults.push_back(MakeRow("ResultRow" + std::to_string(i), results));
        }
        hud = &ui;
        return ui;
    }

    // A race whose manager fills a grid of `slots` from a player template and `aiTemplates` AI
    // templates at its first frame.
    void Build(int slots, int aiTemplates, RaceType type = RaceType::Circuit) {
        // The order matters: the manager copies the route pointer and the grid looks for the
        // manager. Nothing is spawned yet, so a test can still change settings until it runs the
        // first frame.
        MakeRoute(Rectangle(100, 100, 25));
        MakeRace(type);
        MakeGrid(slots);
        playerTemplate = Template("Player", true);
        race->playerCar = playerTemplate.get();
        for (int i = 0; i < aiTemplates; ++i) {
            aiTemplates_.push_back(Template("Ai" + std::to_string(i)));
            // The manager gets the address of the template itself, which stays the same when the
            // vector grows, because only the owning pointers move.
            race->opponentCars.emplace_back(aiTemplates_.back().get());
        }
    }
    // The grid slot the player was placed in (slot k sits 5(k+1) units behind the line).
    int PlayerSlot() const {
        // Gives -1 when there is no player. Otherwise a player at z = -15 gives 15 / 5 = 3, minus
        // 1, slot 2; rounding absorbs small float errors. It holds only while the car still stands
        // on its slot.
        Tolvex::Statistics* p = race->_playerStatistic.get();
        if (!p) return -1;
        return static_cast<int>(std::lround(-p->transform().position().z / 5.0f)) - 1;
    }
    // Declared before the world, so these templates are destroyed after it and outlive a manager
    // that still refers to them.
    std::unique_ptr<engine::GameObject> playerTemplate;
    std::vector<std::unique_ptr<engine::GameObject>> aiTemplates_;

    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world.Frame(dt);
    }

    // Moves each car `speed` units per second along the route for `seconds`, one frame at a time.
    void Drive(const std::vector<std::pair<Tolvex::Statistics*, float>>& cars, float seconds, float dt = kFrame) {
        Tolvex::WaypointCircuit* circuit = route->GetComponent<Tolvex::WaypointCircuit>();
        // Adding a half rounds to the nearest frame, so a quotient just under a whole number does
        // not lose one: 0.2 seconds make 12 frames.
        const int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int f = 0; f < frames; ++f) {
            for (auto& [stats, speed] : cars) {
                // A car seen for the first time starts at 0. The distance carries on from one call
                // to the next and is not wrapped at the end of a lap.
                float& d = driven_[stats];
                const float before = d;
                d += speed * dt;
                const float lap = circuit->Length();
                // The line is touched when the whole number of laps changes. With a lap of 400,
                // going from 399.8 to 400.3 changes it from 0 to 1. A car that starts behind the
                // line goes from -1 to 0, so its first crossing counts as well. Without a finish
                // line nothing is reported.
                if (finishLine && std::floor(before / lap) != std::floor(d / lap)) stats->EnterVolume(*finishLine);
                engine::Transform& t = stats->transform();
                t.SetPosition(circuit->GetRoutePosition(d));
                t.SetRotation(engine::Quat::LookRotation(circuit->GetRoutePoint(d).direction));
            }
            // All cars are moved before the frame runs, so its updates see the whole field at its
            // new places.
            world.Frame(dt);
        }
    }
    // Sets only the stored distance; the car itself moves at the next Drive. Negative values place
    // it behind the start line.
    void StartDistance(Tolvex::Statistics* s, float d) { driven_[s] = d; }
    // The distance the car was driven to, not the tracker's estimate. Asking for an unknown car
    // adds it at 0.
    float Driven(Tolvex::Statistics* s) { return driven_[s]; }
    // Drive() touches this line each time a car completes a whole lap of route distance.
    engine::GameObject* finishLine = nullptr;
    // The line gets no position, because Drive decides on a crossing by distance and hands the
    // line to the car directly.
    engine::GameObject& MakeFinishLine() {
        finishLine = &world.CreateGameObject("FinishLine");
        finishLine->tag = "FinishLine";
        return *finishLine;
    }

    // Declared before the world, so it still captures messages while the world is being destroyed.
    engine::LogCapture log;
    engine::World world;
    engine::GameObject* route = nullptr;
    Tolvex::RaceManager* race = nullptr;
    Tolvex::RankManager* ranks = nullptr;
    Tolvex::RaceUI* hud = nullptr;

private:
    // Keyed by the car's address and not emptied when the scene is replaced; StartDistance gives a
    // new car a known start.
    std::map<Tolvex::Statistics*, float> driven_;
};
