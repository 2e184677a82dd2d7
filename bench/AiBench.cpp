// Cost of the computer drivers' work for N cars on the ring circuit of about 53,000 triangles:
// "AiSweep" is the per-frame ray sweep and stuck check, "AiNavigate" one physics step's
// navigation and input feed, "AiStep" both (what one frame with one physics step asks of the
// drivers). Physics itself is not stepped inside the timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/carpackage/CarFactory.h"
#include "platform/carpackage/CarPackageRegistration.h"
#include "platform/carpackage/CarSettings.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "race/RaceManager.h"
#include "race/RaceRegistration.h"
#include "race/Statistics.h"
#include "support/TestTrack.h"
#include "vehicles/OpponentControl.h"
#include "vehicles/VehiclesRegistration.h"

using namespace engine;

namespace {

// Members are destroyed in reverse order of declaration, so the world and its components go before
// the store; keep store declared first.
struct Field {
    explicit Field(int cars) {
        Log::SetConsole(false);
        PlayerPrefs::Use(store.get());
        RegisterRaceTypes();
        RegisterVehicleTypes();
        RegisterCarPackageTypes();
        CarSettings::Reset();
        // A fixed seed makes random draws start from the same state in each run, so timings stay
        // comparable.
        Random::InitState(3);
        track = testsupport::BuildRingTrack(world);
        race = &world.CreateGameObject("RaceManager").AddComponent<Tolvex::RaceManager>();
        // The manager is disabled before the first frame; the constructor raises its raceStarted
        // flag by hand below.
        race->SetEnabled(false);
        for (int i = 0; i < cars; ++i) {
            // Cars are spread evenly round the ring: with 8 cars, car 2 gets 2 * PI * 2 / 8, a
            // quarter turn.
            const float angle = 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(cars);
            // i % 3 - 1 cycles through -1, 0 and 1, so neighbouring cars take lanes at -4, 0 and
            // 4.
            const float lane = static_cast<float>(i % 3 - 1) * 4.0f;
            const CarSpec& carSpec = StockCar(StockCarKinds()[static_cast<std::size_t>(i) % StockCarKinds().size()]);
            GameObject& car = SpawnCar(world, carSpec, track.PointAt(angle, lane) + Vector3(0, 0.05f, 0), track.HeadingAt(angle));
            GameObject& aim = world.CreateGameObject("Target");
            // The aim point starts 0.1 radian further round the ring than its car, on the default
            // lane, and this setup does not move it again.
            aim.transform().SetPositionAndRotation(track.PointAt(angle + 0.1f), track.HeadingAt(angle + 0.1f));
            auto& stats = car.AddComponent<Tolvex::Statistics>();
            stats.SetEnabled(false);
            stats.target = &aim;
            auto& ai = car.AddComponent<Tolvex::OpponentControl>();
            ai.sensorHeight = 0.6f;
            // These are plain pointers to components the world owns, so they are valid only as
            // long as the world and the cars in it.
            drivers.push_back(&ai);
        }
        // Settle the cars on the road and let the drivers start their noise and presets.
        for (int i = 0; i < 50; ++i) world.Frame(world.time().fixedDeltaTime);
        // Raised only after the first 50 fixed steps, so the cars come to rest before the drivers
        // get another 50 steps with the race running.
        race->raceStarted = true;
        for (int i = 0; i < 50; ++i) world.Frame(world.time().fixedDeltaTime);
    }
    // The destructor body runs before the members are destroyed, so PlayerPrefs lets go of the
    // store while it still exists.
    ~Field() { PlayerPrefs::Use(nullptr); }

    std::unique_ptr<PreferenceStore> store = PreferenceStore::OpenInMemory();
    World world;
    testsupport::RingTrack track;
    Tolvex::RaceManager* race = nullptr;
    std::vector<Tolvex::OpponentControl*> drivers;
};

// Builds the field outside the timed loop, then calls work once per driver in each iteration. No
// world frame runs in between, so the cars stay where the settling frames left them.
template <typename Work> void RunField(benchmark::State& state, Work work) {
    Field field(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (Tolvex::OpponentControl* ai : field.drivers) work(*ai);
    // The inverted rate gives time per car per iteration: 1000 iterations over 8 cars in 0.4 s is
    // 0.4 / 8000, or 50 microseconds.
    state.counters["per_car"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AiSweep(benchmark::State& state) {
    RunField(state, [](Tolvex::OpponentControl& ai) {
        ai.Sensors();
        ai.CheckIfStuck();
    });
}
BENCHMARK(BM_AiSweep)->Arg(8)->Arg(32)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_AiNavigate(benchmark::State& state) {
    RunField(state, [](Tolvex::OpponentControl& ai) {
        ai.ReadVehicleState();
        ai.NavigateAi();
    });
}
BENCHMARK(BM_AiNavigate)->Arg(8)->Arg(32)->Arg(100)->Unit(benchmark::kMicrosecond);

// Runs both halves for one driver before moving to the next, so a driver navigates straight after
// its own sweep.
void BM_AiStep(benchmark::State& state) {
    RunField(state, [](Tolvex::OpponentControl& ai) {
        ai.Sensors();
        ai.CheckIfStuck();
        ai.ReadVehicleState();
        ai.NavigateAi();
    });
}
BENCHMARK(BM_AiStep)->Arg(8)->Arg(32)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
