// The driver on a real circuit: package cars, the race core's route and progress tracking,
// walls on both sides, and each other to avoid.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "career/FreshProfile.h"
#include "platform/carpackage/CarFactory.h"
#include "platform/carpackage/CarPackageRegistration.h"
#include "platform/carpackage/CarSettings.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "race/Brakezone.h"
#include "race/ProgressTracker.h"
#include "race/RaceManager.h"
#include "race/RaceRegistration.h"
#include "race/Statistics.h"
#include "race/WaypointCircuit.h"
#include "support/TestTrack.h"
#include "vehicles/OpponentControl.h"
#include "vehicles/VehiclesRegistration.h"

using engine::Vector3;
using Tolvex::OpponentControl;

namespace {

// Builds a walled ring circuit in a fresh world, places computer drivers on it and steps the world
// until each has lapped or time runs out. BuildTrack has to run before AddDriver, because the
// start poses are read from the ring it fills in, and before the test asks the route for its
// length. After each frame the test samples every driver's position, speed and tracked progress
// into vectors indexed by driver, and it judges those records only once the loop has ended.
class OpponentLap : public FreshProfile {
protected:
    OpponentLap() {
        engine::Log::SetConsole(false);
        RegisterRaceTypes();
        RegisterVehicleTypes();
        engine::RegisterCarPackageTypes();
        engine::CarSettings::Reset();
        engine::Layers::ResetToDefaults();
        engine::Random::InitState(11);
        world.ReplaceScene("Ring", {});
    }
    // The settings are reached through static calls and outlive the fixture, so they are reset on
    // both sides of each test.
    ~OpponentLap() override { engine::CarSettings::Reset(); }

    // A ring road of 250 m radius, 16 m wide between walls, with the race route along its
    // middle line: a long bend that the default tuning takes without brake zones.
    void BuildTrack() {
        testsupport::RingTrackSpec carSpec;
        carSpec.radius = 250;
        carSpec.segments = 480;
        carSpec.lanes = 2;
        carSpec.swell = 0;
        carSpec.waypoints = 4;
        ring = testsupport::BuildRingTrack(world, carSpec);
        auto root = std::make_unique<engine::GameObject>("Path");
        auto& circuit = root->AddComponent<Tolvex::WaypointCircuit>();
        constexpr int nodes = 36;
        for (int k = 0; k < nodes; ++k) {
            auto node = std::make_unique<engine::GameObject>("Node" + std::to_string(k));
            // Nodes sit 10 degrees apart, about 44 m on this radius. The product is already
            // floating point before the division, so no angle is truncated.
            node->transform().SetLocalPosition(ring.PointAt(2 * engine::Mathf::PI * k / nodes));
            circuit.waypointList.items.emplace_back(&root->AddChild(std::move(node)));
        }
        // Only the owning pointer moves here; the object stays where it is, so the circuit
        // reference is still good on the next line.
        engine::GameObject& path = world.Adopt(std::move(root));
        route = &circuit;
        race = &world.CreateGameObject("RaceManager").AddComponent<Tolvex::RaceManager>();
        race->SetEnabled(false); // the field is placed by hand below
        race->pathContainer = &path;
        race->totalLaps = 1;
        // The drivers' ray sweep waits for this flag, and the disabled manager is not relied on to
        // set it.
        race->raceStarted = true;
        // The whole bend is one brake zone, as a track designer marks a long fast corner.
        engine::GameObject& zone = world.CreateGameObject("Brakezone");
        zone.transform().SetPosition(Vector3(0, 1, 0));
        auto& volume = zone.AddComponent<engine::BoxCollider>();
        // Reaches 300 m from the centre on each side, past the outer road edge at 250 + 8 = 258 m,
        // so the bend has no gap in the zone.
        volume.size = Vector3(600, 4, 600);
        volume.isTrigger = true;
        zone.AddComponent<Tolvex::Brakezone>().targetSpeed = zoneSpeed;
    }
    // Copied into the zone by BuildTrack; a test that wants another value must set it before that
    // call.
    float zoneSpeed = 140;

    OpponentControl& AddDriver(int slot, AiDifficulty difficulty) {
        // Integer division pairs the slots: 0 and 1 share -0.03 rad, 2 and 3 share -0.06, so rows
        // are about 7.5 m apart, short of the first node.
        const float angle = -0.03f * static_cast<float>(slot / 2 + 1);
        const float lane = slot % 2 ? 3.0f : -3.0f;
        const auto kind = engine::StockCarKinds()[static_cast<std::size_t>(slot) % engine::StockCarKinds().size()];
        engine::GameObject& car = engine::SpawnCar(world, engine::StockCar(kind), ring.PointAt(angle, lane) + Vector3(0, 0.05f, 0),
                                                   ring.HeadingAt(angle));
        car.name = "Racer" + std::to_string(slot);
        car.AddComponent<Tolvex::Statistics>();
        car.AddComponent<Tolvex::ProgressTracker>();
        auto& ai = car.AddComponent<OpponentControl>();
        ai.difficulty = difficulty;
        ai.sensorHeight = 0.6f;
        return ai;
    }

    // Declared before the world, so it is destroyed after it and is still there while the world is
    // torn down.
    engine::LogCapture log;
    engine::World world;
    testsupport::RingTrack ring;
    // Not owned: points at a component inside the world, and is null until BuildTrack has run.
    Tolvex::WaypointCircuit* route = nullptr;
    Tolvex::RaceManager* race = nullptr;
};

// Four drivers of every preset start two abreast and each completes a lap without being put
// back on the route and without standing still for long.
TEST_F(OpponentLap, FieldCompletesALap) {
    BuildTrack();
    std::vector<OpponentControl*> field;
    const AiDifficulty presets[] = {AiDifficulty::Hard, AiDifficulty::Meduim, AiDifficulty::Easy, AiDifficulty::Hard};
    for (int i = 0; i < 4; ++i) field.push_back(&AddDriver(i, presets[i]));

    const float lap = route->Length();
    const float dt = 1.0f / 60;
    std::vector<Vector3> last(field.size());
    std::vector<int> jumps(field.size(), 0);
    std::vector<float> lapTime(field.size(), 0), slow(field.size(), 0), slowest(field.size(), 0);
    // Without the real start positions, the first frame would measure from a default vector and
    // could count a false jump.
    for (std::size_t i = 0; i < field.size(); ++i) last[i] = field[i]->transform().position();
    float t = 0;
    for (; t < 90; t += dt) {
        world.Frame(dt);
        bool all = true;
        for (std::size_t i = 0; i < field.size(); ++i) {
            const Vector3 now = field[i]->transform().position();
            // 4 m in one frame of 1/60 s would be 240 m/s, far beyond driving speed, so only being
            // put back on the route counts.
            if (engine::Vec::Distance(now, last[i]) > 4) ++jumps[i];
            last[i] = now;
            // Any frame at 10 km/h or more restarts the count, so the maximum kept below is the
            // longest single spell, not a total. The standing start counts too.
            slow[i] = field[i]->currentSpeed < 10 ? slow[i] + dt : 0;
            slowest[i] = std::max(slowest[i], slow[i]);
            const auto* tracker = field[i]->GetComponent<Tolvex::ProgressTracker>();
            // Zero means not finished yet, so only the first crossing is recorded. A driver that
            // is done keeps being checked for jumps and slow spells until the last one finishes.
            if (lapTime[i] == 0 && tracker->progressDistance >= lap) lapTime[i] = t;
            all = all && lapTime[i] > 0;
        }
        if (all) break;
    }
    for (std::size_t i = 0; i < field.size(); ++i) {
        SCOPED_TRACE(field[i]->name() + " " + std::string(AiDifficultyName(field[i]->difficulty)));
        EXPECT_GT(lapTime[i], 0) << "no lap in 90 s";
        EXPECT_EQ(jumps[i], 0) << "respawned";
        EXPECT_LT(slowest[i], 5) << "seconds below 10 km/h at a time";
    }
}

} // namespace
