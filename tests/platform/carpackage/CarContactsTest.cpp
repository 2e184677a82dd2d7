// Cars meeting trigger volumes and each other, as the race uses them: lap lines, pickups and
// zones are triggers; a respawned car is moved to "IgnoreCollision" and drives through the
// field until it is put back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Layers.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "support/DrivingFixture.h"

using namespace engine;
using namespace testsupport;

namespace {

struct TriggerLog : Component {
    struct Event {
        std::string kind;
        int step;
        Collider* other;
    };
    std::vector<Event> events;
    const int* step = nullptr;
    void OnTriggerEnter(Collider& c) override { events.push_back({"enter", *step, &c}); }
    void OnTriggerStay(Collider& c) override { events.push_back({"stay", *step, &c}); }
    void OnTriggerExit(Collider& c) override { events.push_back({"exit", *step, &c}); }
};

// The race's ChangeLayer: every object below the racer, not the racer itself.
void ChangeLayer(GameObject& racer, const std::string& layer) {
    const int index = Layers::NameToLayer(layer);
    for (auto& child : racer.children()) child->VisitHierarchy([&](const GameObject& o) {
        const_cast<GameObject&>(o).layer = index;
        return true;
    });
}

TEST(CarContacts, CarCrossingAVolumeEntersStaysEachStepAndExits) {
    DrivingFixture f;
    int step = 0;
    GameObject& line = f.world.CreateGameObject("FinishLine");
    line.transform().SetPosition(Vector3(0, 1, 30));
    BoxCollider& volume = line.AddComponent<BoxCollider>();
    volume.isTrigger = true;
    volume.size = Vector3(20, 2, 3);
    TriggerLog& lineLog = line.AddComponent<TriggerLog>();
    lineLog.step = &step;

    CarController& car = f.AddCar(StockCar(CarKind::Balanced));
    TriggerLog& carLog = car.gameObject().AddComponent<TriggerLog>();
    carLog.step = &step;
    f.Step(25);
    LaunchAt(car, 60);
    for (step = 0; step < 150; ++step) {
        car.throttleInput = 0.3f;
        f.Step();
    }
    Collider* body = car.transform().Find("Body")->gameObject().GetComponent<Collider>();
    for (const TriggerLog* log : {&lineLog, &carLog}) {
        ASSERT_GE(log->events.size(), 3u);
        EXPECT_EQ(log->events.front().kind, "enter");
        EXPECT_EQ(log->events.back().kind, "exit");
        const int enter = log->events.front().step, exit = log->events.back().step;
        EXPECT_EQ(static_cast<int>(log->events.size()), exit - enter + 1);
        for (std::size_t i = 1; i + 1 < log->events.size(); ++i) {
            EXPECT_EQ(log->events[i].kind, "stay");
            EXPECT_EQ(log->events[i].step, enter + static_cast<int>(i)); // one stay every step
        }
    }
    // Each side hears about the other.
    EXPECT_EQ(lineLog.events.front().other, body);
    EXPECT_EQ(carLog.events.front().other, &volume);
    // The car was inside for about the time a 4.3 m car at 60 km/h needs to cross 3 m.
    const float inside = 0.02f * static_cast<float>(lineLog.events.size() - 1);
    EXPECT_NEAR(inside, (3 + 4.3f) / (60 / 3.6f), 0.1f);
}

TEST(CarContacts, CarOnIgnoreCollisionDrivesThroughOthersAndRaysStillHitIt) {
    DrivingFixture f;
    CarController& parked = f.AddCar(StockCar(CarKind::Heavy), Vector3(0, 0, 30));
    CarController& ghost = f.AddCar(StockCar(CarKind::Balanced));
    ChangeLayer(ghost.gameObject(), "IgnoreCollision");
    f.Step(25);
    const Vector3 parkedAt = parked.transform().position();
    LaunchAt(ghost, 50);

    bool rayHitGhost = false;
    const auto samples = f.Drive(ghost, 5, [&](float, CarController& c) {
        c.throttleInput = 0.5f;
        RaycastHit hit;
        const Vector3 above = c.transform().position() + Vector3(0, 10, 0);
        if (Physics::Raycast(above, Vec::down, hit) && hit.rigidbody() == c.rigid()) {
            rayHitGhost = true;
            EXPECT_EQ(hit.collider->gameObject().layer, Layers::IgnoreCollision);
        }
    });
    EXPECT_GT(samples.back().position.z, parkedAt.z + 10); // through and beyond
    EXPECT_LT(Vec::Distance(parked.transform().position(), parkedAt), 1e-3f);
    for (const DriveSample& s : samples) EXPECT_EQ(s.grounded(), 4); // still on its wheels
    EXPECT_TRUE(rayHitGhost);

    // Put back on "Default", the same car is stopped by the parked one.
    ChangeLayer(ghost.gameObject(), "Default");
    ghost.transform().SetPosition(Vector3(0, 0, 10));
    f.Step(2);
    LaunchAt(ghost, 50);
    f.Drive(ghost, 3, [](float, CarController& c) { c.throttleInput = 0.5f; });
    EXPECT_GT(Vec::Distance(parked.transform().position(), parkedAt), 1.0f);
}

} // namespace
