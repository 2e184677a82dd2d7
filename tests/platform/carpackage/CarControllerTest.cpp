// The car controller's contract with the game: nitro, control flags, the player's input hook,
// the settings, the scene manager and template copies.
#include <gtest/gtest.h>

#include "platform/carpackage/CarInput.h"
#include "platform/carpackage/CarLight.h"
#include "platform/carpackage/CarSceneManager.h"
#include "platform/carpackage/CarSettings.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "support/DrivingFixture.h"

using namespace engine;
using namespace testsupport;

namespace {

// Google Test builds a new fixture object for each test, so the world and cars under f do not
// carry over. The settings and the input provider are reached through static calls instead.
class CarControllerTest : public ::testing::Test {
protected:
    // The 25 steps, half a second at 0.02 s each, let the suspension settle before a test measures
    // anything. They advance the whole world, so a car added earlier runs through them as well.
    CarController& Car(CarKind kind = CarKind::Balanced, Vector3 at = {0, 0, 0}) {
        CarController& car = f.AddCar(StockCar(kind), at);
        f.Step(25);
        return car;
    }
    DrivingFixture f;
};

TEST_F(CarControllerTest, NitroDrainsOnlyWhileBoostingUnderThrottle) {
    CarController& car = Car();
    struct Case {
        float boost, throttle, drained;
    };
    // The first two rows each lack one condition: a boost of 1 with throttle, then a boost of 2.5
    // without it. The third has both and burns 20 units in its one second, from 100 down to 80.
    const Case cases[] = {{1, 1, 0}, {2.5f, 0, 0}, {2.5f, 1, 20}};
    for (const Case& c : cases) {
        car.NoS = 100;
        f.Drive(car, 1, [&](float, CarController& x) {
            x.boostInput = c.boost;
            x.throttleInput = c.throttle;
        });
        EXPECT_NEAR(100 - car.NoS, c.drained, 0.5f) << "boost " << c.boost << " throttle " << c.throttle;
    }
    // Drained, it stops at zero and the boost pulls no more.
    f.Drive(car, 10, [](float, CarController& x) { x.boostInput = 2.5f; x.throttleInput = 1; });
    // The last row left 80, which lasts 4 s at 20 a second; the other 6 s would take the bottle to
    // -120 if it were not clamped.
    EXPECT_EQ(car.NoS, 0.0f);
}

TEST_F(CarControllerTest, BoostPullsHarderAndARaisedMaximumIsReached) {
    CarController& plain = Car(CarKind::Balanced, {-5, 0, 0});
    CarController& boosted = f.AddCar(StockCar(CarKind::Balanced), {5, 0, 0});
    f.Step(25);
    // The race's nitro button: a tenth more top speed and a boost of 2.5.
    boosted.maxspeed = boosted.maxspeed / 100 * 10 + boosted.maxspeed;
    boosted.boostInput = 2.5f;
    // At the 20 a second measured in the drain test, a bottle of 100 would be empty after 5 s.
    // This one cannot run out within the 30 s of the loop.
    boosted.NoS = 1e6f;
    for (int i = 0; i < 1500; ++i) {
        plain.throttleInput = boosted.throttleInput = 1;
        f.Step();
        if (i == 500) { // past the speed where the tyres, not the engine, limit the pull
            EXPECT_GT(boosted.speed, plain.speed + 10);
        }
    }
    // With a plain maximum of 200 the boosted car's is 220, so it has to finish above 210 and no
    // higher than 220. Boost alone, still held to 200, would fail.
    EXPECT_GT(boosted.speed, plain.maxspeed * 1.05f);
    EXPECT_LE(boosted.speed, boosted.maxspeed);
}

TEST_F(CarControllerTest, WithoutCanControlTheCarIgnoresItsInputsAndHolds) {
    CarController& car = Car();
    car.canControl = false;
    const Vector3 start = car.transform().position();
    f.Drive(car, 2, [](float, CarController& c) {
        c.throttleInput = 1;
        c.steerInput = 1;
    });
    EXPECT_LT(Vec::Distance(start, car.transform().position()), 0.01f);
    EXPECT_EQ(car.throttleInput, 1.0f); // kept for whoever reads it (replay, lights)
    // The flag cuts the inputs off where they are used: steerInput still holds 1 while the wheel
    // stays straight.
    EXPECT_EQ(car.frontLeftWheelCollider->steerAngle, 0.0f);
}

TEST_F(CarControllerTest, PlayerCarReadsTheInputHookUnlessExternallyControlled) {
    struct Scripted : CarInputProvider {
        int reads = 0;
        void ReadInputs(const CarController&, CarInputs& in) override {
            ++reads;
            in.throttle = 1;
        }
    } provider;
    CarPlayerInput::SetProvider(&provider);
    CarController& car = Car();
    car.externalController = false;
    f.Drive(car, 1, nullptr);
    EXPECT_GT(car.speed, 10.0f);
    EXPECT_EQ(car.throttleInput, 1.0f);
    const int reads = provider.reads;
    car.externalController = true;
    car.throttleInput = 0;
    f.Drive(car, 1, nullptr);
    // The count must not move by even one: a car under external control does not ask the provider
    // at all, rather than asking and dropping the answer.
    EXPECT_EQ(provider.reads, reads);
    // The provider is a local object registered by pointer, so it has to be withdrawn before this
    // function returns, or a later car would call into a dead stack frame. The checks above are
    // EXPECTs, which carry on after a failure and so still reach this line.
    CarPlayerInput::SetProvider(nullptr);
}

TEST_F(CarControllerTest, FullBrakeAtAStandstillReversesAndThrottleDrivesOnAgain) {
    CarController& car = Car();
    const CarLight* brake = car.transform().Find("BrakeLights")->gameObject().GetComponent<CarLight>();
    const CarLight* reverse = car.transform().Find("ReverseLights")->gameObject().GetComponent<CarLight>();
    f.Drive(car, 0.1f, [](float, CarController& c) { c.brakeInput = 0.5f; });
    EXPECT_TRUE(brake->isOn());
    EXPECT_FALSE(reverse->isOn());
    f.Drive(car, 2, [](float, CarController& c) { c.brakeInput = 1; });
    EXPECT_EQ(car.direction, -1);
    EXPECT_LT(car.speed, -5.0f);
    EXPECT_TRUE(reverse->isOn());
    EXPECT_FALSE(brake->isOn()); // in reverse the brake pedal drives
    EXPECT_EQ(reverse->intensity(), 1.0f);
    // Throttle while rolling back first brakes, then selects forward.
    const auto samples = f.Drive(car, 4, [](float, CarController& c) {
        c.brakeInput = 0;
        c.throttleInput = 1;
    });
    EXPECT_EQ(car.direction, 1);
    EXPECT_GT(samples.back().speed, 20.0f);
}

TEST_F(CarControllerTest, SteeringLockFallsWithSpeed) {
    CarController& car = Car();
    f.Drive(car, 0.5f, [](float, CarController& c) { c.steerInput = 1; });
    const float parked = car.frontLeftWheelCollider->steerAngle;
    LaunchAt(car, 140);
    // Kept to five steps so that the car is still close to 140 when the angle is read.
    f.Drive(car, 0.1f, [](float, CarController& c) { c.steerInput = 1; });
    EXPECT_NEAR(parked, car.steerAngle, 0.5f);
    EXPECT_NEAR(car.frontLeftWheelCollider->steerAngle, car.highspeedsteerAngle, 1.0f);
}

TEST_F(CarControllerTest, SettingsOfferTheArcadePresetAtIndexFourAndBothUnits) {
    CarSettings& s = CarSettings::Instance();
    ASSERT_GE(s.behaviorTypes.size(), 5u);
    EXPECT_EQ(s.behaviorTypes[4].behaviorName, "Arcade");
    s.behaviorSelectedIndex = 4;
    EXPECT_EQ(Car().behavior().behaviorName, "Arcade");
    s.overrideBehavior = false;
    const CarController& own = Car(CarKind::Light, {6, 0, 0});
    // Compares addresses: with the override off the car must use its own behaviour object, and an
    // equal copy of a preset would not do.
    EXPECT_EQ(&own.behavior(), &own.ownBehavior);
    EXPECT_STREQ(CarSettings::UnitName(Units::KMH), "KMH");
    EXPECT_STREQ(CarSettings::UnitName(Units::MPH), "MPH");
    EXPECT_EQ(static_cast<int>(ControllerType::Mobile), 1);
    EXPECT_EQ(static_cast<int>(MobileController::TouchScreen), 0);
    EXPECT_EQ(static_cast<int>(MobileController::SteeringWheel), 2);
}

TEST_F(CarControllerTest, SceneManagerKnowsThePlayersCar) {
    CarController& opponent = Car(CarKind::Light, {-5, 0, 0});
    CarController& player = Car(CarKind::Fast, {5, 0, 0});
    opponent.externalController = true;
    player.externalController = true;
    CarSceneManager* manager = CarSceneManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager, CarSceneManager::Instance());
    // Both cars exist, but neither is tagged or registered yet, so being in the scene is not
    // enough.
    EXPECT_EQ(manager->activePlayerVehicle(), nullptr);
    player.gameObject().tag = "Player";
    EXPECT_EQ(manager->activePlayerVehicle(), &player);
    manager->RegisterPlayerVehicle(&opponent);
    // An explicit registration outranks the tag, which the other car still carries.
    EXPECT_EQ(manager->activePlayerVehicle(), &opponent);
    EXPECT_EQ(manager->allVehicles().size(), 2u);
}

TEST_F(CarControllerTest, TemplateCopiesDriveExactlyLikeTheOriginal) {
    std::unique_ptr<GameObject> original = BuildCar(StockCar(CarKind::Heavy));
    CarController& a = *f.world.Instantiate(*original, Vector3(-5, 0, 0), Quaternion(1, 0, 0, 0)).GetComponent<CarController>();
    CarController& b = *f.world.Instantiate(*original, Vector3(5, 0, 0), Quaternion(1, 0, 0, 0)).GetComponent<CarController>();
    EXPECT_EQ(a.gameObject().name, "Heavy(Clone)");
    a.externalController = b.externalController = true;
    for (int i = 0; i < 300; ++i) {
        a.throttleInput = b.throttleInput = 1;
        a.steerInput = b.steerInput = 0.2f;
        f.Step();
    }
    const Vector3 pa = a.transform().position() - Vector3(-5, 0, 0), pb = b.transform().position() - Vector3(5, 0, 0);
    EXPECT_GT(a.speed, 50.0f);
    // A millimetre is allowed rather than exact equality because floats round differently around x
    // = -5 and x = 5.
    EXPECT_NEAR(pa.x, pb.x, 1e-3f);
    EXPECT_NEAR(pa.z, pb.z, 1e-3f);
    EXPECT_EQ(a.rigid()->mass, StockCar(CarKind::Heavy).mass);
    EXPECT_EQ(a.frontLeftWheelCollider->gameObject().name, "FrontLeftWheel");
    // Same name, different object: a copy whose reference still led to the other car's wheel would
    // drive that wheel instead of its own.
    EXPECT_NE(a.frontLeftWheelCollider.get(), b.frontLeftWheelCollider.get());
}

// The car keeps its wheels between steps: it must follow a reference pointed at another wheel,
// and never touch a wheel that has gone (under the sanitizer a stale wheel is a use after free).
TEST_F(CarControllerTest, TheCarDrivesTheWheelsItsReferencesNameNow) {
    CarController& car = Car();
    WheelCollider* frontLeft = car.frontLeftWheelCollider.get();
    WheelCollider* rearLeft = car.rearLeftWheelCollider.get();
    f.Drive(car, 0.2f, [](float, CarController& c) { c.handbrakeInput = 1; });
    EXPECT_EQ(frontLeft->brakeTorque, 0.0f);
    EXPECT_GT(rearLeft->brakeTorque, 0.0f);
    // The rear-left reference now names the front-left wheel: the handbrake reaches it.
    car.rearLeftWheelCollider = frontLeft;
    f.Drive(car, 0.2f, [](float, CarController& c) { c.handbrakeInput = 1; });
    // The torque was zero here before the reference moved, so the exact match shows that the car
    // looks its wheels up again rather than using the earlier set.
    EXPECT_EQ(frontLeft->brakeTorque, car.handbrakeTorque);
    car.rearLeftWheelCollider = rearLeft;
    // The reference was put back first, so that it is the car's own rear-left reference that loses
    // its wheel.
    Destroy(rearLeft);
    f.Drive(car, 1, [](float, CarController& c) {
        c.handbrakeInput = 0;
        c.throttleInput = 1;
    });
    // A reference to a destroyed wheel reads as null, and the car must still pull away on the
    // three that are left.
    EXPECT_EQ(car.rearLeftWheelCollider.get(), nullptr);
    EXPECT_GT(car.speed, 5.0f);
}

} // namespace
