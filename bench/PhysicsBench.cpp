// Cost of one physics step of a race: N stock cars driven by the package's AI round a ring
// circuit of about 53,000 triangles, on one core. "Physics" times the simulation module alone
// inside real race frames; "PhysicsRace" is the whole frame the headless loop runs (the cars'
// and drivers' FixedUpdate, the physics, the frame updates).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "platform/carpackage/CarAIController.h"
#include "platform/carpackage/CarPackageRegistration.h"
#include "platform/carpackage/CarSettings.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/DrivingFixture.h"
#include "support/TestTrack.h"

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;

// Brackets the physics module in the loop's fixed step to time it alone.
struct Stopwatch final : Module {
    Stopwatch(Clock::time_point& start, double& seconds, bool opens) : start(start), seconds(seconds), opens(opens) {}
    void FixedStep(World&, float) override {
        if (opens) start = Clock::now();
        else seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    Clock::time_point& start;
    double& seconds;
    bool opens;
};

struct RaceScene {
    explicit RaceScene(int cars) {
        RegisterCarPackageTypes();
        CarSettings::Reset();
        world.AddModule(std::make_unique<Stopwatch>(started, physicsSeconds, true));
        physics = &PhysicsWorld::Of(world);
        world.AddModule(std::make_unique<Stopwatch>(started, physicsSeconds, false));
        track = testsupport::BuildRingTrack(world);
        for (int i = 0; i < cars; ++i) {
            const float angle = 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(cars);
            const float lane = static_cast<float>(i % 3 - 1) * 4.0f;
            const CarSpec& plan = StockCar(StockCarKinds()[i % StockCarKinds().size()]);
            GameObject& car = SpawnCar(world, plan, track.PointAt(angle, lane) + Vector3(0, 0.05f, 0), track.HeadingAt(angle));
            CarAIController& driver = car.AddComponent<CarAIController>();
            driver.waypointsContainer = track.route;
            driver.currentWaypointIndex = static_cast<int>(angle / (2 * Mathf::PI) * track.plan.waypoints) + 1;
            driver.maximumSpeed = 110;
        }
        // Get everyone rolling: the steady state of a race, not the start.
        for (int i = 0; i < 250; ++i) Frame();
    }
    void Frame() { world.Frame(world.time().fixedDeltaTime); }

    World world;
    testsupport::RingTrack track;
    PhysicsWorld* physics = nullptr;
    Clock::time_point started;
    double physicsSeconds = 0;
};

void BM_Physics(benchmark::State& state) {
    RaceScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.physicsSeconds = 0;
        scene.Frame();
        state.SetIterationTime(scene.physicsSeconds);
    }
    state.counters["triangles"] = scene.track.triangles;
    state.counters["bodies"] = scene.physics->bodyCount();
}
BENCHMARK(BM_Physics)->Arg(8)->Arg(32)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PhysicsRace(benchmark::State& state) {
    RaceScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_PhysicsRace)->Arg(8)->Arg(32)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
