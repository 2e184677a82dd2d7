#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/carpackage/CarAudio.h"
#include "platform/physics/WheelTypes.h"
#include "support/DrivingFixture.h"

using namespace engine;

namespace {

TEST(CarAudio, RevsAndGearSetThePitch) {
    const CarAudio tuning;
    struct {
        float rpm;
        int gear;
        float pitch;
    } cases[] = {{900, 1, 0.7f}, {7000, 1, 2.1f}, {3950, 1, 1.4f}, {9000, 1, 2.1f}, {0, 1, 0.7f},
                 {900, 3, 0.82f}, {7000, 6, 2.4f}, {3950, -1, 1.4f}};
    for (auto c : cases)
        EXPECT_NEAR(tuning.EnginePitch(CarAudio::RpmFraction(c.rpm, 900, 7000), c.gear), c.pitch, 1e-4f) << c.rpm << " rpm, gear " << c.gear;
    EXPECT_EQ(CarAudio::RpmFraction(3000, 900, 900), 0) << "an empty range";
    EXPECT_EQ(CarAudio::RpmFraction(std::numeric_limits<float>::quiet_NaN(), 900, 7000), 0);

    // Louder with throttle and with revs, between idle and full.
    EXPECT_FLOAT_EQ(tuning.EngineVolume(0, 0), tuning.idleEngineVolume);
    EXPECT_FLOAT_EQ(tuning.EngineVolume(1, 1), tuning.maxEngineVolume);
    EXPECT_GT(tuning.EngineVolume(0.5f, 1), tuning.EngineVolume(0.5f, 0));
    EXPECT_GT(tuning.EngineVolume(0.9f, 0.5f), tuning.EngineVolume(0.2f, 0.5f));
}

TEST(CarAudio, SlipSetsTheSqueal) {
    const CarAudio tuning;
    struct {
        float forward, sideways, volume;
    } cases[] = {{0, 0, 0}, {0.2f, -0.3f, 0}, {0, 0.6f, 0.4f}, {-0.6f, 0.1f, 0.4f}, {-1, 0, 0.8f}, {5, 0, 0.8f}, {0.1f, -0.9f, 0.8f}};
    for (auto c : cases) {
        WheelHit hit;
        hit.forwardSlip = c.forward;
        hit.sidewaysSlip = c.sideways;
        EXPECT_NEAR(tuning.SkidVolume(CarAudio::WheelSlip(hit)), c.volume, 1e-4f) << c.forward << " " << c.sideways;
    }
    EXPECT_EQ(tuning.SkidVolume(std::numeric_limits<float>::infinity()), 0);
}

// Full throttle from a standstill: within each gear the note climbs with the revs, each shift
// drops it back a little, and every gear starts higher than the one before.
TEST(CarAudio, TheNoteRisesThroughTheGears) {
    testsupport::DrivingFixture f;
    CarController& car = f.AddCar(StockCar(CarKind::Balanced));
    const CarAudio* audio = car.GetComponent<CarAudio>();
    ASSERT_NE(audio, nullptr);
    std::vector<float> lowest(8, 99), highest(8, 0);
    int topGear = 1;
    f.Drive(car, 30, [&](float, CarController& c) {
        c.throttleInput = 1;
        if (c.currentGear < 1) return;
        const auto g = static_cast<std::size_t>(c.currentGear);
        lowest[g] = std::min(lowest[g], audio->engineSound->pitch);
        highest[g] = std::max(highest[g], audio->engineSound->pitch);
        topGear = std::max(topGear, c.currentGear);
    });
    ASSERT_GE(topGear, 4);
    for (int g = 2; g < topGear; ++g) {
        EXPECT_GT(highest[g], lowest[g] + 0.3f) << "gear " << g << " climbs";
        EXPECT_GT(lowest[g], lowest[g - 1]) << "gear " << g << " starts above gear " << g - 1;
        EXPECT_GT(highest[g], highest[g - 1] - 0.05f) << "gear " << g;
    }
    EXPECT_TRUE(audio->engineSound->isPlaying());
    EXPECT_FALSE(audio->nitroSound->isPlaying());
}

// A handbrake turn makes the tyres squeal; nitro under throttle plays its rush.
TEST(CarAudio, SquealAndNitroFollowTheCar) {
    testsupport::DrivingFixture f;
    CarController& car = f.AddCar(StockCar(CarKind::Balanced));
    const CarAudio* audio = car.GetComponent<CarAudio>();
    testsupport::LaunchAt(car, 90);
    f.Drive(car, 0.5f, [](float, CarController& c) { c.throttleInput = 0.3f; });
    EXPECT_FALSE(audio->skidSound->isPlaying()) << "rolling straight";
    float loudest = 0;
    f.Drive(car, 1.5f, [&](float, CarController& c) {
        c.throttleInput = 0;
        c.steerInput = 1;
        c.handbrakeInput = 1;
        loudest = std::max(loudest, static_cast<float>(audio->skidSound->volume));
    });
    EXPECT_GT(loudest, 0.5f);
    EXPECT_TRUE(audio->skidSound->isPlaying());

    f.Drive(car, 0.5f, [](float, CarController& c) {
        c.steerInput = 0;
        c.handbrakeInput = 0;
        c.throttleInput = 1;
        c.boostInput = 1.5f;
    });
    EXPECT_TRUE(audio->nitroSound->isPlaying());
    car.NoS = 0;
    f.Drive(car, 1, [](float, CarController& c) { c.throttleInput = 1; });
    EXPECT_FALSE(audio->nitroSound->isPlaying()) << "an empty bottle is silent";
}

} // namespace
