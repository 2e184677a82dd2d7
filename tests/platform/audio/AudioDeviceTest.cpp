/*
 * Runs the audio module on SDL drivers picked through environment variables and checks what it
 * logs and what sound reaches the device. Each test sets its variables before it builds the
 * module, and the guards put the old values back at the end. The disk driver turns output into a
 * file of floats, so real playback can be compared with exact sample values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace engine;

namespace {

// SDL_AUDIODRIVER and friends for one test.
class ScopedEnv {
public:
    // The old value is copied into a string because setenv may invalidate the pointer getenv
    // returned. The name is kept only as a pointer, so it must outlive the guard, as a literal
    // does.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    // Empty means the variable was not set at all, which differs from set to an empty string; the
    // destructor unsets it only in the first case.
    std::optional<std::string> old_;
};

} // namespace

TEST(AudioDevice, DummyDriverRunsSilentWithoutWarningsOrErrors) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    LogCapture log;
    {
        World world;
        auto& module = world.AddModule(std::make_unique<AudioModule>());
        EXPECT_TRUE(module.deviceOpen());
        EXPECT_EQ(module.driver(), "dummy");
        world.Frame(1.0 / 60.0);
    }
    // The world has closed by now, so lines logged during shutdown are counted too.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_LE(log.Count(LogLevel::Information), 1);
}

TEST(AudioDevice, AMissingDriverFallsBackToSilence) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    LogCapture log;
    AudioModule module;
    // The module reports the driver it ended up with, not the one asked for.
    EXPECT_EQ(module.driver(), "dummy");
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(LogLevel::Information), 1);
}

TEST(AudioDevice, DiskDriverRecordsWhatTheSourcesPlay) {
    const std::string file = testing::TempDir() + "tolvex_disk_audio.raw";
    std::filesystem::remove(file);
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv path("SDL_DISKAUDIOFILE", file);
    ScopedEnv delay("SDL_DISKAUDIODELAY", "1");
    {
        // The master volume is static, so a value left by other code would scale the samples away
        // from 0.3.
        AudioListener::volume = 1.0f;
        World world;
        auto& module = world.AddModule(std::make_unique<AudioModule>());
        if (module.driver() != "disk") GTEST_SKIP() << "SDL's disk driver is unavailable";
        world.CreateGameObject("Listener").AddComponent<AudioListener>();
        auto& s = world.CreateGameObject("Hum").AddComponent<AudioSource>();
        s.playOnAwake = false;
        s.loop = true;
        s.volume = 0.5f;
        // A constant clip sounds the same at any position, so the expected 0.6 x 0.5 = 0.3 does
        // not depend on when the device starts reading.
        s.clip = AudioClip::Create("dc", std::vector<float>(44100, 0.6f));
        s.Play();
        world.Frame(1.0 / 60.0);
        // The device thread writes at its own pace; wait until a good stretch has been written.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto written = [&] {
            std::error_code e;
            // The file may not exist yet; this overload reports that through the error code
            // instead of throwing, and it counts as zero bytes.
            const auto size = std::filesystem::file_size(file, e);
            return e ? 0 : size;
        };
        // 64 KiB is 16384 floats, twice what the size check below asks for. The deadline keeps a
        // stalled device from hanging the test.
        while (written() < 64 * 1024 && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    float v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) samples.push_back(v);
    ASSERT_GT(samples.size(), 8192u);
    // A loaded machine may write silence for a while before the voice's first block; judge
    // what follows it.
    const auto first = std::find(samples.begin(), samples.end(), 0.3f);
    ASSERT_NE(first, samples.end());
    const auto after = static_cast<std::size_t>(samples.end() - first);
    const std::size_t sounding = static_cast<std::size_t>(std::count(first, samples.end(), 0.3f));
    EXPECT_GT(sounding, after / 2);
    // Silence before the first block that had the voice, then exactly 0.6 x 0.5; only the
    // fade-out when the world closes (at most one block of 1024 stereo frames) lies between.
    EXPECT_LE(std::count_if(samples.begin(), samples.end(), [](float s) { return s != 0.0f && s != 0.3f; }), 2048);
    std::filesystem::remove(file);
}
