// The driver's navigation step, its inputs to the package car, and the difficulty presets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/carpackage/CarAIController.h"
#include "platform/carpackage/CarController.h"
#include "platform/core/Registry.h"
#include "platform/physics/Rigidbody.h"
#include "vehicles/OpponentWorld.h"

using engine::Vector3;
using Tolvex::AiState;
using Tolvex::OpponentControl;

namespace {

// The route target straight ahead along the car's heading (so no caution), or at `bearing`
// degrees to the side, 20 m away.
void PlaceAim(OpponentWorld& w, float bearing, float targetYaw = 0) {
    const float r = bearing * engine::Mathf::Deg2Rad;
    w.aim->transform().SetPositionAndRotation(Vector3(20 * std::sin(r), 0, 20 * std::cos(r)),
                                              engine::Quat::Euler(0, targetYaw, 0));
}

OpponentControl& StillDriver(OpponentWorld& w) {
    OpponentControl& ai = w.DriverInCar();
    ai.maxWanderDistance = 0;
    ai.accelerationWander = 0;
    ai.topSpeed = 200;
    return ai;
}

} // namespace

// Steer = clamp(angle x 0.01) x sign(speed): saturating at 100 degrees, mirrored when the car
// rolls backwards, and a standing car steers as if moving forward.
TEST(OpponentDriving, SteerFromAimAngle) {
    struct Case {
        float bearing, speed, steer;
    };
    const Case cases[] = {
        {0, 10, 0},      {30, 10, 0.3f},  {-45, 10, -0.45f}, {100, 10, 1},   {150, 10, 1},
        {-120, 10, -1},  {30, -10, -0.3f}, {-100, -5, 1},    {30, 0, 0.3f},  {-60, 0, -0.6f},
    };
    for (const Case& c : cases) {
        OpponentWorld w;
        OpponentControl& ai = StillDriver(w);
        PlaceAim(w, c.bearing);
        ai.currentSpeed = c.speed;
        ai.NavigateAi();
        SCOPED_TRACE(testing::Message() << "bearing " << c.bearing << " speed " << c.speed);
        EXPECT_NEAR(ai.targetAngle, c.bearing, 1e-3f);
        EXPECT_NEAR(ai.newSteer, c.steer, 1e-5f);
        EXPECT_NEAR(ai.package_controller->steerInput, c.steer, 1e-5f);
    }
}

// The required speed falls from top speed to 30 % of it as the route turns away (45 degrees
// for full caution) or the car spins; the throttle follows the gap with the matching gain and
// a negative throttle is a brake of the same strength.
TEST(OpponentDriving, RequiredSpeedAndThrottle) {
    struct Case {
        float targetYaw, spin, speed, brakeGain;
        float required, throttle, motor, brake;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 200, 1, 1, 0},
        {45, 0, 0, 1, 60, 1, 1, 0},
        {90, 0, 59.5f, 1, 60, 0.5f, 0.5f, 0},
        {22.5f, 0, 130.25f, 0.8f, 130, -0.2f, 0, 0.2f},
        {0, 0, 250, 1, 200, -1, 0, 1},
        {0, 1.5f, 0, 1, 60, 1, 1, 0}, // 1.5 rad/s x 30 = 45: full caution from spinning alone
    };
    for (const Case& c : cases) {
        OpponentWorld w;
        OpponentControl& ai = StillDriver(w);
        ai.brakeSensitivity = c.brakeGain;
        PlaceAim(w, 0, c.targetYaw);
        if (c.spin) ai.rigid->SetAngularVelocity(Vector3(0, c.spin, 0));
        ai.currentSpeed = c.speed;
        ai.NavigateAi();
        SCOPED_TRACE(testing::Message() << "target yaw " << c.targetYaw << " spin " << c.spin << " speed " << c.speed);
        EXPECT_NEAR(ai.requiredSpeed, c.required, 1e-3f);
        EXPECT_NEAR(ai.throttle, c.throttle, 1e-4f);
        EXPECT_NEAR(ai.package_controller->throttleInput, c.motor, 1e-4f);
        EXPECT_NEAR(ai.package_controller->brakeInput, c.brake, 1e-4f);
        EXPECT_EQ(ai.throttleSensitvity, c.required < c.speed ? c.brakeGain : ai.accelerationSensitivity);
    }
}

// A car whose controller does not take inputs (on the grid) gets none; without a package car
// the driver never navigates at all.
TEST(OpponentDriving, NoInputsWithoutControl) {
    OpponentWorld w;
    OpponentControl& ai = StillDriver(w);
    ai.package_controller->canControl = false;
    ai.package_controller->throttleInput = 0.25f;
    ai.currentSpeed = 0;
    ai.NavigateAi();
    EXPECT_EQ(ai.package_controller->throttleInput, 0.25f);
    EXPECT_EQ(ai.requiredSpeed, 0);

    OpponentControl& bare = w.Driver();
    bare.topSpeed = 100;
    bare.NavigateAi();
    EXPECT_EQ(bare.requiredSpeed, 0);
    EXPECT_FALSE(bare.target);
}

// What each pedal gets: a throttle splits into accelerator or brake, reversing holds full brake
// with no accelerator and mirrors the steer, and twice the avoidance steer is added unclamped.
TEST(OpponentDriving, FeedInput) {
    struct Case {
        bool reverse;
        float motor, brake, steer, avoidance;
        float throttleIn, brakeIn, steerIn;
    };
    const Case cases[] = {
        {false, 0.7f, 0.7f, 0.3f, 0, 0.7f, 0, 0.3f},
        {false, -0.4f, -0.4f, -0.2f, 0, 0, 0.4f, -0.2f},
        {false, 1.5f, 1.5f, 0.95f, 0.05f, 1, 0, 1.05f},
        {false, 0.2f, 0.2f, 0, -0.05f, 0.2f, 0, -0.1f},
        {true, 0.7f, 0.7f, 0.3f, 0, 0, 1, -0.3f},
        {true, -1, -1, -0.5f, -0.05f, 0, 1, 0.4f},
    };
    OpponentWorld w;
    OpponentControl& ai = w.DriverInCar();
    engine::CarController& car = *ai.package_controller;
    for (const Case& c : cases) {
        ai.reverse = c.reverse;
        ai.avoidanceSteer = c.avoidance;
        car.handbrakeInput = 1;
        ai.FeedInput(c.motor, c.brake, c.steer);
        SCOPED_TRACE(testing::Message() << "reverse " << c.reverse << " motor " << c.motor << " steer " << c.steer);
        EXPECT_NEAR(car.throttleInput, c.throttleIn, 1e-6f);
        EXPECT_NEAR(car.brakeInput, c.brakeIn, 1e-6f);
        EXPECT_NEAR(car.steerInput, c.steerIn, 1e-6f);
        EXPECT_EQ(car.handbrakeInput, 0);
    }
}

// With a brake zone or after a knockout the car aims for the brake speed, even above its own
// top speed; otherwise for the car's top speed.
TEST(OpponentDriving, BrakeZoneAndKnockoutSpeed) {
    struct Case {
        bool zone, knockedOut;
        float brakeSpeed, top;
    };
    const Case cases[] = {{false, false, 50, 30}, {true, false, 50, 50}, {false, true, 50, 50}, {true, false, 80, 80}, {true, true, 12, 12}};
    for (const Case& c : cases) {
        OpponentWorld w;
        OpponentControl& ai = StillDriver(w);
        ai.package_controller->maxspeed = 30;
        ai.package_controller->speed = 7;
        ai.brakezone = c.zone;
        ai.stats->knockedOut = c.knockedOut;
        ai.brakeSpeed = c.brakeSpeed;
        ai.ReadVehicleState();
        ai.NavigateAi();
        SCOPED_TRACE(testing::Message() << "zone " << c.zone << " knocked out " << c.knockedOut);
        EXPECT_EQ(ai.currentSpeed, 7);
        EXPECT_EQ(ai.topSpeed, c.top);
        EXPECT_EQ(ai.requiredSpeed, c.top);
    }
}

// Presets over many seeds: fixed gains, wander and nitro chance within their ranges, and Hard
// with no wander at all.
TEST(OpponentDriving, DifficultyPresets) {
    struct Range {
        float gain, wanderLo, wanderHi, nitroLo, nitroHi;
    };
    const std::pair<AiDifficulty, Range> presets[] = {
        {AiDifficulty::Easy, {0.5f, 0.5f, 0.75f, 0, 0.25f}},
        {AiDifficulty::Meduim, {0.8f, 0.1f, 0.25f, 0.25f, 0.75f}},
        {AiDifficulty::Hard, {1, 0, 0, 0.5f, 1}},
    };
    OpponentWorld w;
    for (const auto& [d, r] : presets) {
        float wanderMin = 1, wanderMax = 0;
        for (int seed = 0; seed < 200; ++seed) {
            engine::Random::InitState(static_cast<uint64_t>(seed));
            OpponentControl ai;
            ai.difficulty = AiDifficulty::Custom;
            ai.SetDifficulty(d);
            EXPECT_EQ(ai.difficulty, d);
            EXPECT_EQ(ai.accelerationSensitivity, r.gain);
            EXPECT_EQ(ai.brakeSensitivity, r.gain);
            EXPECT_GE(ai.accelerationWander, r.wanderLo);
            EXPECT_LE(ai.accelerationWander, r.wanderHi);
            EXPECT_GE(ai.nitroProbability, r.nitroLo);
            EXPECT_LE(ai.nitroProbability, r.nitroHi);
            wanderMin = std::min(wanderMin, ai.accelerationWander);
            wanderMax = std::max(wanderMax, ai.accelerationWander);
        }
        // Drawn, not fixed: the field spreads over its range.
        EXPECT_GE(wanderMax - wanderMin, (r.wanderHi - r.wanderLo) * 0.8f) << AiDifficultyName(d);
    }
}

// Custom keeps every tuning value, the nitro chance included; a value outside the enumeration
// is stored and changes nothing else.
TEST(OpponentDriving, CustomAndUnknownPresetKeepTheTuning) {
    OpponentWorld w;
    for (AiDifficulty d : {AiDifficulty::Custom, static_cast<AiDifficulty>(7)}) {
        OpponentControl ai;
        ai.difficulty = AiDifficulty::Hard;
        ai.accelerationSensitivity = 0.33f;
        ai.brakeSensitivity = 0.44f;
        ai.accelerationWander = 0.55f;
        ai.nitroProbability = 0.66f;
        ai.SetDifficulty(d);
        EXPECT_EQ(ai.difficulty, d == AiDifficulty::Custom ? AiDifficulty::Hard : d);
        EXPECT_EQ(ai.accelerationSensitivity, 0.33f);
        EXPECT_EQ(ai.brakeSensitivity, 0.44f);
        EXPECT_EQ(ai.accelerationWander, 0.55f);
        EXPECT_EQ(ai.nitroProbability, 0.66f);
    }
}

// At its first frame the driver applies its own preset and draws its noise rates (unless
// told to keep them).
TEST(OpponentDriving, FirstFrameAppliesPresetAndRates) {
    OpponentWorld w;
    w.race->raceStarted = false;
    OpponentControl& easy = w.Driver();
    easy.difficulty = AiDifficulty::Easy;
    OpponentControl& fixed = w.Driver();
    fixed.randomBehaviour = false;
    fixed.wanderRate = 0.7f;
    w.Frames(1);
    EXPECT_EQ(easy.accelerationSensitivity, 0.5f);
    EXPECT_GE(easy.wanderRate, 0.01f);
    EXPECT_LE(easy.wanderRate, 0.25f);
    EXPECT_GE(easy.accelerationFluctationRate, 0.1f);
    EXPECT_LE(easy.accelerationFluctationRate, 1.0f);
    EXPECT_EQ(fixed.accelerationSensitivity, 0.8f) << "Meduim by default";
    EXPECT_EQ(fixed.wanderRate, 0.7f);
    EXPECT_EQ(fixed.accelerationFluctationRate, 0.5f);
}

// The throttle wander only lowers the throttle, by at most its depth, and moves with time;
// Hard has none.
TEST(OpponentDriving, ThrottleWander) {
    for (AiDifficulty d : {AiDifficulty::Meduim, AiDifficulty::Hard}) {
        OpponentWorld w;
        w.race->raceStarted = false; // the test, not the loop, takes the navigation steps
        OpponentControl& ai = w.DriverInCar();
        ai.SetDifficulty(d);
        ai.randomBehaviour = false;
        ai.accelerationFluctationRate = 1;
        ai.maxWanderDistance = 0;
        PlaceAim(w, 0);
        std::vector<float> throttles;
        for (int i = 0; i < 40; ++i) {
            w.Frames(1, 0.25f);
            ai.topSpeed = 100;
            ai.currentSpeed = 0;
            ai.NavigateAi();
            throttles.push_back(ai.throttle);
        }
        const auto [lo, hi] = std::minmax_element(throttles.begin(), throttles.end());
        SCOPED_TRACE(AiDifficultyName(d));
        EXPECT_LE(*hi, 1.0f);
        EXPECT_GE(*lo, 1 - ai.accelerationWander - 1e-6f);
        if (d == AiDifficulty::Hard) EXPECT_EQ(*lo, *hi);
        else EXPECT_GT(*hi - *lo, 0.01f);
    }
}

// The sideways wander keeps the aim point within maxWanderDistance of the route target, along
// the target's right axis; while overtaking the overtake offset replaces it.
TEST(OpponentDriving, AimPointOffset) {
    OpponentWorld w;
    w.race->raceStarted = false;
    OpponentControl& ai = w.DriverInCar();
    ai.randomBehaviour = false;
    ai.wanderRate = 1;
    PlaceAim(w, 0);
    float widest = 0;
    for (int i = 0; i < 40; ++i) {
        w.Frames(1, 0.25f);
        ai.NavigateAi();
        const Vector3 off = ai.offsetTargetPos - w.aim->transform().position();
        EXPECT_NEAR(off.y, 0, 1e-5f);
        EXPECT_NEAR(off.z, 0, 1e-5f);
        EXPECT_LE(std::fabs(off.x), 3 + 1e-5f);
        widest = std::max(widest, std::fabs(off.x));
    }
    EXPECT_GT(widest, 0.3f);
    ai.aiState = AiState::Overtaking;
    ai.avoidOffset = -1.5f;
    ai.NavigateAi();
    EXPECT_NEAR(ai.offsetTargetPos.x, -1.5f, 1e-5f);
}

// The race core hands cars to the driver and back: AiMode takes the car from the player (the
// package's own AI controller goes on too) and adds or re-enables the driver; PlayerMode and
// a disabled racer input switch it off; the race gives every opponent its difficulty.
TEST(OpponentDriving, RaceCoreHandOver) {
    OpponentWorld w;
    engine::GameObject& player = engine::SpawnCar(w.world(), engine::StockCar(engine::CarKind::Light), Vector3(10, 0, 0));
    player.tag = "Player";
    auto& stats = player.AddComponent<Tolvex::Statistics>();
    stats.SetEnabled(false);
    engine::CarController& car = *player.GetComponent<engine::CarController>();

    stats.AiMode();
    OpponentControl* driver = player.GetComponent<OpponentControl>();
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(driver->enabled());
    EXPECT_TRUE(car.externalController);
    EXPECT_EQ(player.GetComponents<engine::CarAIController>().size(), 1u);

    stats.PlayerMode();
    EXPECT_FALSE(car.externalController);
    EXPECT_FALSE(driver->enabled());
    stats.AiMode();
    EXPECT_EQ(player.GetComponents<OpponentControl>().size(), 1u);
    EXPECT_EQ(player.GetComponents<engine::CarAIController>().size(), 1u);
    EXPECT_TRUE(driver->enabled());
    w.race->DisableRacerInput(player);
    EXPECT_FALSE(driver->enabled());

    OpponentControl& opponent = w.DriverInCar(Vector3(-10, 0, 0));
    opponent.difficulty = AiDifficulty::Custom;
    driver->difficulty = AiDifficulty::Custom;
    w.race->aiDifficulty = AiDifficulty::Hard;
    w.race->SetRacerPreferences();
    EXPECT_EQ(opponent.difficulty, AiDifficulty::Hard);
    EXPECT_EQ(opponent.accelerationWander, 0);
    EXPECT_EQ(driver->difficulty, AiDifficulty::Custom) << "the player's car keeps its own";
}

// A scene file sets the tuning by name; the driving state is not scene data.
TEST(OpponentDriving, SceneFields) {
    RegisterRaceTypes();
    RegisterVehicleTypes();
    const engine::TypeInfo* info = engine::Registry::Get().FindComponent("OpponentControl");
    ASSERT_NE(info, nullptr);
    const OpponentControl fresh;
    const engine::Json expected = {
        {"difficulty", "Meduim"},         {"accelerationSensitivity", 1.0f}, {"accelerationWander", 0.1f},
        {"brakeSensitivity", 1.0f},       {"steerSensitivity", 0.01f},       {"avoidanceSensitivity", 0.1f},
        {"maxWanderDistance", 3.0f},      {"wanderRate", 0.1f},              {"cautionSpeed", 0.3f},
        {"overtakeStrength", 1.5f},       {"nitroProbability", 0.5f},        {"cautionAngle", 45.0f},
        {"cautionAmount", 30.0f},         {"maxOvertakeTime", 5.0f},         {"randomBehaviour", true},
        {"forwardDistance", 18.0f},       {"forwardLateralDistance", 1.5f},  {"sidewayDistance", 2.5f},
        {"angleDistance", 8.0f},          {"sensorHeight", 0.0f},            {"respawnTime", 10.0f},
    };
    EXPECT_EQ(engine::WriteRecord(*info, &fresh), expected);
    EXPECT_EQ(info->FindField("accelerationFluctationRate"), nullptr);
    EXPECT_EQ(info->FindField("stuckTimer"), nullptr);
}
