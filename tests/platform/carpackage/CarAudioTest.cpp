#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioModule.h"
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

// Full throttle from a standstill, heard through the mixer by a listener riding on the car.
// The source's pitch climbs within each gear and each gear starts higher than the one before;
// the mixed output follows it: playing a clip faster raises all its frequencies alike, so the
// rate of zero crossings per half second, divided by the pitch, stays the same.
TEST(CarAudio, TheMixedNoteRisesThroughTheGears) {
    testsupport::DrivingFixture f;
    AudioModule& sound = f.world.AddModule(std::make_unique<AudioModule>(AudioModule::Options{false}));
    CarController& car = f.AddCar(StockCar(CarKind::Balanced));
    f.world.CreateGameObject("Ears", &car.transform()).AddComponent<AudioListener>();
    const CarAudio* audio = car.GetComponent<CarAudio>();
    ASSERT_NE(audio, nullptr);
    audio->skidSound->mute = true; // a launch can spin the wheels; only the engine is measured here

    struct Step {
        int gear, crossings;
        float pitch; // what the block just mixed was played at
    };
    std::vector<Step> steps;
    const int block = static_cast<int>(std::lround(44100 * f.world.time().fixedDeltaTime));
    std::vector<float> mixed(static_cast<std::size_t>(2 * block));
    float last = 0, sentPitch = 1;
    f.Drive(car, 25, [&](float, CarController& c) {
        c.throttleInput = 1;
        sound.mixer().Mix(mixed.data(), block);
        int n = 0;
        for (int i = 0; i < block; ++i) {
            const float v = mixed[static_cast<std::size_t>(2 * i)];
            n += (v >= 0) != (last >= 0);
            last = v;
        }
        steps.push_back({c.currentGear, n, sentPitch});
        sentPitch = audio->engineSound->pitch;
    });

    // Each whole gear: the pitch a few steps past the shift and at its end.
    std::vector<std::pair<float, float>> gears;
    for (std::size_t i = 0; i < steps.size();) {
        std::size_t j = i;
        while (j < steps.size() && steps[j].gear == steps[i].gear) ++j;
        if (steps[i].gear >= 1 && j - i > 20 && j < steps.size()) gears.emplace_back(steps[i + 5].pitch, steps[j - 1].pitch);
        i = j;
    }
    ASSERT_GE(gears.size(), 4u) << "the car shifted through at least four gears";
    for (std::size_t g = 0; g < gears.size(); ++g) {
        EXPECT_GT(gears[g].second, gears[g].first + 0.2f) << "gear " << g + 1 << " climbs";
        if (g > 0) {
            EXPECT_GT(gears[g].first, gears[g - 1].first) << "gear " << g + 1 << " starts above gear " << g;
        }
    }

    std::vector<double> perPitch;
    const std::size_t window = 25;
    for (std::size_t w = window; w + window <= steps.size(); w += window) { // past the launch
        double crossings = 0, pitch = 0;
        for (std::size_t k = w; k < w + window; ++k) {
            crossings += steps[k].crossings;
            pitch += steps[k].pitch / static_cast<double>(window);
        }
        perPitch.push_back(crossings / pitch);
    }
    std::vector<double> sorted = perPitch;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    for (std::size_t w = 0; w < perPitch.size(); ++w) EXPECT_NEAR(perPitch[w], median, 0.1 * median) << "half second " << w + 1;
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
