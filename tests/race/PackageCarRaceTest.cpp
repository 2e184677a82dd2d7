// The race rules on a car of the car package, driven on flat ground.
#include <gtest/gtest.h>

#include "platform/carpackage/CarAIController.h"
#include "platform/carpackage/CarFactory.h"
#include "platform/physics/BoxCollider.h"
#include "race/Checkpoint.h"
#include "race/DriftPointController.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "support/DrivingFixture.h"

using engine::CarController;

namespace {

class PackageCarRace : public ::testing::Test {
protected:
    PackageCarRace() {
        engine::GameObject& o = f.world.CreateGameObject("RaceManager");
        race = &o.AddComponent<Tolvex::RaceManager>();
        race->_raceType = RaceType::Drift;
        car = &f.AddCar(engine::StockCar(engine::CarKind::Balanced));
        stats = &car->gameObject().AddComponent<Tolvex::Statistics>();
        drift = &car->gameObject().AddComponent<Tolvex::DriftPointController>();
        f.Step(25);
        race->raceStarted = true;
        race->_raceState = RaceState::Racing;
    }
    testsupport::DrivingFixture f;
    Tolvex::RaceManager* race = nullptr;
    CarController* car = nullptr;
    Tolvex::Statistics* stats = nullptr;
    Tolvex::DriftPointController* drift = nullptr;
};

// A handbrake turn at speed slides the rear tyres past their grip: the scorer sees a drift
// and points accrue, with no help from the test.
TEST_F(PackageCarRace, HandbrakeSlideScoresDriftPoints) {
    testsupport::LaunchAt(*car, 80);
    f.Drive(*car, 0.5f, [](float, CarController& c) { c.throttleInput = 0.5f; });
    EXPECT_FALSE(drift->drifting) << "straight on, no slide";
    bool slid = false;
    f.Drive(*car, 2.0f, [&](float t, CarController& c) {
        c.steerInput = 0.3f;
        c.handbrakeInput = t > 0.3f ? 1.0f : 0.0f;
        slid = slid || drift->drifting;
    });
    EXPECT_TRUE(slid);
    EXPECT_GT(drift->currentDriftPoints + drift->totalDriftPoints, 0);
}

// The race releases the package car at the start, a speed trap reads its speed, the finish
// hands it to the package's own AI driver, and disabling input stops its control.
TEST_F(PackageCarRace, StartTrapFinishAndDisable) {
    car->canControl = false;
    race->_raceType = RaceType::SpeedTrap;
    race->StartRace();
    EXPECT_TRUE(car->canControl);

    testsupport::LaunchAt(*car, 90);
    f.Step(1);
    stats->RegisterCheckpoint(Tolvex::CheckpointType::Speedtrap, 0);
    EXPECT_EQ(stats->speedRecord, std::round(car->speed));
    EXPECT_GT(stats->speedRecord, 80);

    car->externalController = false;
    stats->FinishRace();
    EXPECT_TRUE(car->externalController);
    EXPECT_NE(car->GetComponent<engine::CarAIController>(), nullptr);
    race->DisableRacerInput(car->gameObject());
    EXPECT_FALSE(car->canControl);
}

} // namespace

namespace {

// Trigger volumes reach the racer through the physics: a package car driving through a
// respawn point and a time gate registers both, the gate once per lap.
TEST_F(PackageCarRace, TriggerVolumesReachTheRacer) {
    race->_raceType = RaceType::Checkpoints;
    engine::GameObject& gates = f.world.CreateGameObject("Checkpoints");
    race->checkpointContainer = &gates;
    auto volume = [&](const char* name, const char* tag, float z, engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& o = f.world.CreateGameObject(name, parent);
        o.tag = tag;
        o.transform().SetPosition({0, 1, z});
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.size = {12, 4, 2};
        box.isTrigger = true;
        return o;
    };
    engine::GameObject& point = volume("RespawnPoint", "PositionPoint", 20, nullptr);
    engine::GameObject& gate = volume("Gate", "Untagged", 40, &gates.transform());
    gate.AddComponent<Tolvex::Checkpoint>().checkpointType = Tolvex::CheckpointType::TimeCheckpoint;
    stats->FindCheckpoints();
    ASSERT_EQ(stats->checkpoints.size(), 1u);

    testsupport::LaunchAt(*car, 60);
    f.Drive(*car, 4, [](float, CarController& c) { c.throttleInput = 0.4f; });
    EXPECT_GT(car->transform().position().z, 45);
    EXPECT_EQ(stats->_lastCheckPoint.get(), &point);
    EXPECT_EQ(stats->checkpoint, 1);
}

} // namespace
