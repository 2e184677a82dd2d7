// The driver's ray sweep, contact overtakes, and brake and nitro zones, on real colliders.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/carpackage/CarController.h"
#include "platform/physics/PhysicsTypes.h"
#include "race/Brakezone.h"
#include "vehicles/OpponentWorld.h"

using engine::Vector3;
using Tolvex::AiState;
using Tolvex::OpponentControl;

// One sweep from a driver at the origin heading +z, sensors 0.5 m up, against walls and other
// racers around it. Flags count every hit; avoidance and overtakes only racers that are not
// passing through the field; the avoidance steer is the last side ray's, not a sum.
TEST(OpponentSensing, SweepTable) {
    struct Case {
        std::string what;
        std::function<void(OpponentWorld&)> build;
        bool front, left, right;
        float avoidance;
        bool overtake;
    };
    const Vector3 wallAcross(10, 2, 1), wallAlong(1, 2, 10);
    const Case cases[] = {
        {"open road", [](OpponentWorld&) {}, false, false, false, 0, false},
        {"wall ahead", [&](OpponentWorld& w) { w.Wall(Vector3(0, 1, 10), wallAcross); }, true, false, false, 0, false},
        {"wall alongside on the right", [&](OpponentWorld& w) { w.Wall(Vector3(2.2f, 1, 0), wallAlong); }, false, false, true, 0, false},
        {"racer ahead", [](OpponentWorld& w) { w.Racer(Vector3(0, 0, 10)); }, true, false, false, 0, true},
        {"respawned racer ahead", [](OpponentWorld& w) { w.Racer(Vector3(0, 0, 10), true); }, true, false, false, 0, false},
        {"racer ahead beyond the forward rays", [](OpponentWorld& w) { w.Racer(Vector3(0, 0, 21)); }, false, false, false, 0, false},
        {"racer ahead of the right-hand forward ray only", [](OpponentWorld& w) { w.Racer(Vector3(1.9f, 0, 12)); }, true, false, false, 0, false},
        {"racer alongside on the left", [](OpponentWorld& w) { w.Racer(Vector3(-2, 0, 0)); }, false, true, false, 0.05f, false},
        {"racer alongside on the right", [](OpponentWorld& w) { w.Racer(Vector3(2, 0, 0)); }, false, false, true, -0.05f, false},
        // The left diagonal ray (order 5) comes before the right side ray (order 6).
        {"racer right, another on the left diagonal",
         [](OpponentWorld& w) {
             w.Racer(Vector3(2, 0, 0));
             w.Racer(Vector3(-3, 0, 5.2f));
         },
         false, true, true, -0.05f, false},
        {"respawned racer alongside on the left", [](OpponentWorld& w) { w.Racer(Vector3(-2, 0, 0), true); }, false, true, false, 0, false},
    };
    for (const Case& c : cases) {
        OpponentWorld w;
        OpponentControl& ai = w.Driver();
        c.build(w);
        ai.avoidanceSteer = 0.7f; // stale values from the last frame are cleared first
        ai.somethingFront = ai.somethingLeft = ai.somethingRight = true;
        ai.Sensors();
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ai.somethingFront, c.front);
        EXPECT_EQ(ai.somethingLeft, c.left);
        EXPECT_EQ(ai.somethingRight, c.right);
        EXPECT_NEAR(ai.avoidanceSteer, c.avoidance, 1e-6f);
        EXPECT_EQ(ai.aiState == AiState::Overtaking, c.overtake);
        EXPECT_EQ(static_cast<bool>(ai.overtakeTarget), c.overtake);
    }
}

// The sweep turns with the car and rises along the world's vertical: a car heading +x sees a
// racer on +x ahead; sensors raised over a low kerb do not see it.
TEST(OpponentSensing, SweepFollowsHeadingAndHeight) {
    OpponentWorld w;
    OpponentControl& ai = w.Driver(Vector3(0, 0, 0), 90);
    engine::GameObject& ahead = w.Racer(Vector3(10, 0, 0));
    ai.Sensors();
    EXPECT_TRUE(ai.somethingFront);
    EXPECT_EQ(ai.overtakeTarget.get(), &ahead);
    EXPECT_FALSE(ai.somethingLeft || ai.somethingRight);

    OpponentControl& low = w.Driver(Vector3(0, 0, -10));
    w.Wall(Vector3(0, 0.1f, -5), Vector3(6, 0.2f, 1));
    low.Sensors();
    EXPECT_FALSE(low.somethingFront);
    low.sensorHeight = 0.1f;
    low.Sensors();
    EXPECT_TRUE(low.somethingFront);
}

// A sweep between two physics steps from the same pose takes the last sweep's answers; a step,
// or the car itself moved, makes it look again.
TEST(OpponentSensing, SweepLooksAgainOnceTheWorldOrTheCarMoved) {
    OpponentWorld w;
    OpponentControl& ai = w.Driver();
    ai.currentSpeed = 80;
    engine::GameObject& other = w.Racer(Vector3(8, 0, 10));
    ai.Sensors();
    EXPECT_FALSE(ai.somethingFront);
    other.transform().root().SetPosition(Vector3(0, 0, 10));
    w.Frames(1); // steps the physics, then sweeps
    EXPECT_TRUE(ai.somethingFront);
    EXPECT_EQ(ai.overtakeTarget.get(), &other);
    ai.Sensors();
    EXPECT_TRUE(ai.somethingFront);
    ai.transform().SetPosition(Vector3(20, 0, 0));
    ai.Sensors();
    EXPECT_FALSE(ai.somethingFront);
}

// At speed the sweep still sees scenery where it hides a racer: a wall between the driver and
// the car ahead hides it, a car in front of a wall is seen.
TEST(OpponentSensing, SceneryHidesRacersAtSpeed) {
    for (const bool wallFirst : {true, false}) {
        OpponentWorld w;
        OpponentControl& ai = w.Driver();
        ai.currentSpeed = 80;
        w.Wall(Vector3(0, 1, wallFirst ? 6 : 14), Vector3(10, 2, 1));
        w.Racer(Vector3(0, 0, 10));
        ai.Sensors();
        SCOPED_TRACE(wallFirst ? "wall first" : "racer first");
        EXPECT_TRUE(ai.somethingFront);
        EXPECT_EQ(ai.aiState == AiState::Overtaking, !wallFirst);
    }
}

// The sweep runs each frame once the race has started, and never before.
TEST(OpponentSensing, SweepWaitsForTheStart) {
    OpponentWorld w;
    w.race->raceStarted = false;
    OpponentControl& ai = w.Driver();
    w.Wall(Vector3(0, 1, 10), Vector3(10, 2, 1));
    w.Frames(3);
    EXPECT_FALSE(ai.somethingFront);
    w.race->raceStarted = true;
    w.Frames(1);
    EXPECT_TRUE(ai.somethingFront);
}

// Bumping into a racer ahead starts an overtake even when no ray saw it; racers behind or
// exactly beside, and objects that are not racers, are ignored.
TEST(OpponentSensing, ContactOvertake) {
    struct Case {
        Vector3 other;
        bool racer, overtake;
    };
    const Case cases[] = {
        {{0.5f, 0, 3}, true, true}, {{-2, 0, 0.1f}, true, true}, {{2, 0, 0}, true, false},
        {{0, 0, -3}, true, false},  {{0, 0, 3}, false, false},
    };
    for (const Case& c : cases) {
        OpponentWorld w;
        OpponentControl& ai = w.Driver();
        engine::GameObject& other = c.racer ? w.Racer(c.other).transform().root().gameObject() : w.Wall(c.other, Vector3(1, 1, 1));
        ai.ContactWith(other);
        SCOPED_TRACE(testing::Message() << "other at " << c.other.x << "," << c.other.z << (c.racer ? " racer" : " wall"));
        EXPECT_EQ(ai.aiState == AiState::Overtaking, c.overtake);
        EXPECT_EQ(ai.overtakeTarget.get() == &other, c.overtake);
    }
}

// A real bump: a car driven into the back of a slower one starts its overtake through the
// collision callback.
TEST(OpponentSensing, BumpFromBehind) {
    OpponentWorld w;
    w.race->raceStarted = false; // no sweep: only the contact can start it
    OpponentControl& ai = w.DriverInCar(Vector3(0, 0, 0));
    engine::GameObject& slow = engine::SpawnCar(w.world(), engine::StockCar(engine::CarKind::Heavy), Vector3(0, 0, 7));
    slow.AddComponent<Tolvex::Statistics>().SetEnabled(false);
    w.drive.Step(25);
    testsupport::LaunchAt(*ai.package_controller, 30);
    for (int i = 0; i < 150 && ai.aiState != AiState::Overtaking; ++i) w.drive.Step();
    EXPECT_EQ(ai.aiState, AiState::Overtaking);
    EXPECT_EQ(ai.overtakeTarget.get(), &slow);
}

// Brake zones: each step inside one sets the flag and its speed; leaving any zone clears the
// flag (even from inside an overlapping one) and keeps the speed.
TEST(OpponentSensing, BrakeZoneRules) {
    OpponentWorld w;
    OpponentControl& ai = w.Driver();
    engine::GameObject& a = w.world().CreateGameObject("ZoneA");
    a.AddComponent<Tolvex::Brakezone>().targetSpeed = 80;
    engine::GameObject& b = w.world().CreateGameObject("ZoneB");
    b.AddComponent<Tolvex::Brakezone>().targetSpeed = 40;
    engine::GameObject& plain = w.world().CreateGameObject("Checkpoint");

    ai.StayInVolume(plain);
    EXPECT_FALSE(ai.brakezone);
    EXPECT_EQ(ai.brakeSpeed, 50);
    ai.StayInVolume(a);
    EXPECT_TRUE(ai.brakezone);
    EXPECT_EQ(ai.brakeSpeed, 80);
    ai.StayInVolume(b);
    EXPECT_EQ(ai.brakeSpeed, 40);
    ai.LeaveVolume(plain);
    EXPECT_TRUE(ai.brakezone);
    ai.LeaveVolume(b);
    EXPECT_FALSE(ai.brakezone) << "still inside A, but cleared until the next step there";
    ai.StayInVolume(a);
    EXPECT_TRUE(ai.brakezone);
    ai.LeaveVolume(a);
    EXPECT_FALSE(ai.brakezone);
    EXPECT_EQ(ai.brakeSpeed, 80);
}

// The same through the physics: a car inside a trigger volume with a Brakezone, then out.
TEST(OpponentSensing, BrakeZoneTrigger) {
    OpponentWorld w;
    OpponentControl& ai = w.DriverInCar();
    engine::GameObject& zone = w.Wall(Vector3(0, 1, 0), Vector3(10, 4, 10));
    zone.GetComponent<engine::BoxCollider>()->isTrigger = true;
    zone.AddComponent<Tolvex::Brakezone>().targetSpeed = 65;
    w.drive.Step(3);
    EXPECT_TRUE(ai.brakezone);
    EXPECT_EQ(ai.brakeSpeed, 65);
    EXPECT_EQ(ai.topSpeed, 65);
    ai.transform().SetPosition(Vector3(0, 0, 40));
    w.drive.Step(3);
    EXPECT_FALSE(ai.brakezone);
    EXPECT_EQ(ai.brakeSpeed, 65);
    EXPECT_EQ(ai.topSpeed, ai.package_controller->maxspeed);
}

// Entering a nitro zone fires nitro with the driver's probability, drawn from the game's
// seeded random stream.
TEST(OpponentSensing, NitroProbability) {
    struct Case {
        float probability;
        int lo, hi;
    };
    const Case cases[] = {{0, 0, 1}, {0.25f, 420, 580}, {0.5f, 900, 1100}, {1, 2000, 2000}};
    for (const Case& c : cases) {
        OpponentWorld w;
        OpponentControl& ai = w.Driver();
        ai.nitroProbability = c.probability;
        int fired = 0;
        for (int i = 0; i < 2000; ++i) fired += ai.EnterNitroZone() ? 1 : 0;
        SCOPED_TRACE(testing::Message() << "probability " << c.probability);
        EXPECT_GE(fired, c.lo);
        EXPECT_LE(fired, c.hi);
    }
}

// A switched-off driver (the player's car between AI spells) starts no overtake from a bump,
// but still takes its nitro-zone draw, so that the random stream does not depend on who drives.
TEST(OpponentSensing, SwitchedOffDriver) {
    OpponentWorld w;
    OpponentControl& ai = w.Driver();
    ai.SetEnabled(false);
    engine::Collision bump;
    bump.gameObject = &w.Racer(Vector3(0, 0, 3)).transform().root().gameObject();
    ai.OnCollisionEnter(bump);
    EXPECT_EQ(ai.aiState, AiState::FollowingPath);
    EXPECT_FALSE(ai.overtakeTarget);

    engine::GameObject& zone = w.Wall(Vector3(0, 1, 30), Vector3(4, 2, 4));
    zone.tag = "NitroTrigger";
    const engine::Random::State before = engine::Random::GetState();
    ai.OnTriggerEnter(*zone.GetComponent<engine::BoxCollider>());
    EXPECT_NE(engine::Random::GetState(), before);
}

// The rays run level with the car, half a metre up, so the road itself crosses them at the
// foot of every climb. Ground a car can drive on is no obstacle; a steep bank, a wall, or a
// racer standing on the climb still are.
TEST(OpponentSensing, RoadRisingAheadIsNoObstacle) {
    struct Case {
        std::string what;
        float slope; // degrees the surface ahead rises, from 8 m ahead of the car
        bool racerOnIt, front, overtake;
    };
    const Case cases[] = {
        {"gentle climb", 8, false, false, false},
        {"steep climb of a hill road", 30, false, false, false},
        {"bank too steep to drive", 60, false, true, false},
        {"racer at the foot of the climb", 8, true, true, true},
    };
    for (const Case& c : cases) {
        OpponentWorld w;
        OpponentControl& ai = w.Driver();
        engine::GameObject& ramp = w.world().CreateGameObject("Ramp");
        const engine::Quaternion tilt = engine::Quat::Euler(-c.slope, 0, 0);
        // The top face starts at ground level 8 m ahead and rises away from the car.
        ramp.transform().SetPositionAndRotation(Vector3(0, 0, 8) - tilt * Vector3(0, 0.5f, -20), tilt);
        ramp.AddComponent<engine::BoxCollider>().size = Vector3(12, 1, 40);
        ASSERT_GT((tilt * Vector3(0, 0, 1)).y, 0) << "the surface must rise ahead";
        if (c.racerOnIt) w.Racer(Vector3(0, 0, 10));
        ai.Sensors();
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ai.somethingFront, c.front);
        EXPECT_FALSE(ai.somethingLeft || ai.somethingRight);
        EXPECT_EQ(ai.aiState == AiState::Overtaking, c.overtake);
    }
}
