/*
 * Times whole frames of a race without any physics or driver code: the cars are slid along the
 * route by hand and the game's own components react to it. The scene's constructor builds the
 * route, grid, car templates and HUD, then runs frames until the race manager reports the start.
 * Only then can the spawned racers be collected and given a distance and a speed. From there each
 * step moves all the cars and runs one world frame, and the benchmark repeats that step for
 * different field sizes.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/PlayerPrefs.h"
#include "presentation/PresentationRegistration.h"
#include "presentation/RaceUI.h"
#include "race/ProgressTracker.h"
#include "race/RaceManager.h"
#include "race/RaceRegistration.h"
#include "race/RankManager.h"
#include "race/Statistics.h"
#include "race/WaypointCircuit.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// A race under way: a 64-node circuit of about 1.2 km, `racers` cars spawned on the grid by
// the race manager, the HUD with its standings, and every car driven along the route at its
// own pace. One benchmark step is one whole frame of the loop: progress, statistics, ranking,
// the elimination timer and the HUD readouts and tables.
class RaceScene {
public:
    explicit RaceScene(int racers) {
        engine::Log::SetConsole(false);
        RegisterRaceTypes();
        RegisterPresentationTypes();
        world_.ReplaceScene("BenchTrack", {});

        // The route is put together outside the world and adopted only when all 64 nodes are in
        // its waypoint list, so the world never holds a half-built circuit.
        auto route = std::make_unique<GameObject>("Route");
        auto& circuit = route->AddComponent<Tolvex::WaypointCircuit>();
        for (int i = 0; i < 64; ++i) {
            // Nodes lie on an ellipse with half-axes of 200 and 180: node 0 is at (0, 0, 180) and
            // node 16, a quarter turn on, at about (200, 0, 0).
            const float a = 6.2831853f * static_cast<float>(i) / 64.0f;
            auto node = std::make_unique<GameObject>("Node" + std::to_string(i));
            node->transform().SetLocalPosition(Vector3(200 * std::sin(a), 0, 180 * std::cos(a)));
            circuit.waypointList.items.emplace_back(&route->AddChild(std::move(node)));
        }
        GameObject& routeObject = world_.Adopt(std::move(route));
        circuit_ = routeObject.GetComponent<Tolvex::WaypointCircuit>();

        GameObject& grid = world_.CreateGameObject("Grid");
        // Slots are at negative route distances, behind the start: -10, -14, -18 and so on, 4 m
        // apart.
        for (int i = 0; i < racers; ++i)
            world_.CreateGameObject("Slot", &grid.transform()).transform().SetPosition(circuit_->GetRoutePosition(-10.0f - 4.0f * static_cast<float>(i)));

        // Templates stay outside the world and are owned by this scene; the manager is given only
        // plain pointers to them, so they must be alive while it spawns.
        player_ = Template("Player", true);
        GameObject& manager = world_.CreateGameObject("RaceManager");
        manager.AddComponent<Tolvex::RankManager>();
        auto& race = manager.AddComponent<Tolvex::RaceManager>();
        race.pathContainer = &routeObject;
        race.spawnpointContainer = &grid;
        race.playerCar = player_.get();
        race.totalRacers = racers;
        // Enough laps to keep the race from ending under the timer: the quickest car covers 36 /
        // 60 = 0.6 m a frame, so 1000 laps of about 1.2 km take some two million frames.
        race.totalLaps = 1000;
        race.countdownDelay = 0;
        race._playerSpawnPosition = Tolvex::PlayerSpawnPosition::Selected;
        race.playerStartRank = 1;
        // There are four opponent templates whatever the field size; the number of racers is set
        // by totalRacers.
        for (int i = 0; i < 4; ++i) {
            ai_.push_back(Template("Ai" + std::to_string(i), false));
            race.opponentCars.emplace_back(ai_.back().get());
        }

        GameObject& canvas = world_.CreateGameObject("Canvas");
        auto& hud = canvas.AddComponent<Tolvex::RaceUI>();
        GameObject& panel = world_.CreateGameObject("RacePanel", &canvas.transform());
        hud.racePanel = &panel;
        auto text = [&](const char* name) { return &world_.CreateGameObject(name, &panel.transform()).AddComponent<engine::ui::Text>(); };
        hud.racingUI.rank = text("Rank");
        hud.racingUI.lap = text("Lap");
        hud.racingUI.currentLapTime = text("Current");
        hud.racingUI.totalTime = text("Total");
        hud.racingUI.bestLapTime = text("Best");
        hud.racingUI.previousLapTime = text("Previous");
        // One standings row per racer, so the cost of the table grows with the field.
        for (int i = 0; i < racers; ++i) {
            GameObject& row = world_.CreateGameObject("Row", &panel.transform());
            Tolvex::RacerInfoUI r;
            r.position = &world_.CreateGameObject("Position", &row.transform()).AddComponent<engine::ui::Text>();
            r.name = &world_.CreateGameObject("Name", &row.transform()).AddComponent<engine::ui::Text>();
            hud.racingUI.inRaceStandings.push_back(r);
        }

        while (!race.raceStarted) world_.Frame(kFrame);
        // The list is read only after the start, because the cars in it are spawned by the manager
        // during the frames above.
        for (Tolvex::Statistics* s : Tolvex::RaceManager::Racers()) {
            // cars_.size() is the index of the car being added. Car 9 therefore starts at -10 - 36
            // = -46 m and drives at 30 + 9 % 7 = 32 m/s. The unequal speeds make cars overtake, so
            // the ranking has changes to deal with.
            cars_.push_back({s, -10.0f - 4.0f * static_cast<float>(cars_.size()), 30.0f + static_cast<float>(cars_.size() % 7)});
        }
        // Two seconds of race time pass untimed, so one-off work of the first frames stays out of
        // the measurement.
        for (int i = 0; i < 120; ++i) Step();
    }

    // Cars move before the world frame, so the components updated in that frame see the new
    // positions. The distance keeps growing over the laps and is never wrapped here; GetRoutePoint
    // turns it into a place on the circuit.
    void Step() {
        for (Car& c : cars_) {
            c.distance += c.speed * kFrame;
            engine::Transform& t = c.stats->transform();
            const Tolvex::RoutePoint p = circuit_->GetRoutePoint(c.distance);
            t.SetPositionAndRotation(p.position, engine::Quat::LookRotation(p.direction));
        }
        world_.Frame(kFrame);
    }

private:
    static constexpr float kFrame = 1.0f / 60.0f;
    // The stats pointer belongs to a spawned car in the world; distance is in metres along the
    // route and speed in metres per second.
    struct Car {
        Tolvex::Statistics* stats;
        float distance;
        float speed;
    };

    // Makes a car with just the two components that measure progress, and no body or driver,
    // because Step does the moving.
    static std::unique_ptr<GameObject> Template(const std::string& name, bool player) {
        auto car = std::make_unique<GameObject>(name);
        if (player) car->tag = "Player";
        car->AddComponent<Tolvex::Statistics>();
        car->AddComponent<Tolvex::ProgressTracker>();
        return car;
    }

    std::unique_ptr<engine::PreferenceStore> prefs_ = engine::PreferenceStore::OpenInMemory();
    engine::World world_;
    Tolvex::WaypointCircuit* circuit_ = nullptr;
    std::unique_ptr<GameObject> player_;
    std::vector<std::unique_ptr<GameObject>> ai_;
    std::vector<Car> cars_;
};

// The scene, including its warm-up steps, is built before the loop, so only Step is timed.
void BM_RaceFrame(benchmark::State& state) {
    engine::PlayerPrefs::Use(nullptr);
    RaceScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) scene.Step();
    state.SetLabel(std::to_string(state.range(0)) + " racers");
}
BENCHMARK(BM_RaceFrame)->Arg(8)->Arg(32)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
