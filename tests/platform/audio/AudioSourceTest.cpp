/*
 * Drives audio sources through whole world frames and reads the result from the mixer by hand,
 * without waiting for a device. Clips are constant, so a mixed sample is simply the clip's value
 * times the gains in force. A test changes fields on a source or listener, and the next frame
 * carries them to the mixer before the blocks are mixed. The last test leaves the world out and
 * reads fields through the type registry, as scene files do.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioRegistration.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A world whose sound the test mixes by hand, one block per call.
class AudioSourceTest : public ::testing::Test {
protected:
    // Master volume is static and outlives a test, so it is reset both here and in TearDown; the
    // first test, for one, leaves it at 0.5.
    void SetUp() override {
        AudioListener::volume = 1.0f;
        module = &world.AddModule(std::make_unique<AudioModule>(AudioModule::Options{false}));
        listener = &world.CreateGameObject("Listener").AddComponent<AudioListener>();
    }
    void TearDown() override { AudioListener::volume = 1.0f; }

    // Play on awake is switched off so that nothing sounds until the test calls Play. The length
    // is in seconds at 44100 samples each, so 0.5 makes 22050 samples.
    AudioSource& Source(float value, float seconds, bool loop = true) {
        auto& s = world.CreateGameObject("Source").AddComponent<AudioSource>();
        s.playOnAwake = false;
        s.loop = loop;
        s.clip = AudioClip::Create("test", std::vector<float>(static_cast<std::size_t>(seconds * 44100), value));
        return s;
    }
    // Left and right of one mixed block after a frame.
    std::pair<float, float> Heard() {
        // The frame must come first, since it hands changed fields to the mixer. Both blocks go to
        // the same buffer, and the last stereo frame, at indices 510 and 511, is returned.
        world.Frame(kFrame);
        std::vector<float> out(2 * 256);
        module->mixer().Mix(out.data(), 256);
        module->mixer().Mix(out.data(), 256); // the second block is past any glide
        return {out[2 * 255], out[2 * 255 + 1]};
    }

    World world;
    AudioModule* module = nullptr;
    AudioListener* listener = nullptr;
};

} // namespace

TEST_F(AudioSourceTest, VolumeHalfGivesHalfTheAmplitude) {
    AudioSource& s = Source(0.8f, 1.0f);
    s.Play();
    EXPECT_FLOAT_EQ(Heard().first, 0.8f);
    s.volume = 0.5f;
    auto [left, right] = Heard();
    EXPECT_FLOAT_EQ(left, 0.4f);
    EXPECT_FLOAT_EQ(right, 0.4f);
    AudioListener::volume = 0.5f; // the sound settings' master volume
    // Clip, source and master multiply: 0.8 x 0.5 x 0.5 = 0.2.
    EXPECT_FLOAT_EQ(Heard().first, 0.2f);
    s.mute = true;
    EXPECT_FLOAT_EQ(Heard().first, 0.0f);
}

TEST_F(AudioSourceTest, VolumeStaysBetweenZeroAndOne) {
    AudioSource& s = Source(1.0f, 1.0f);
    s.volume = 0.05f;
    // Each step takes about 0.0167, so 0.05 is used up after about three; without the clamp ten
    // steps would end near -0.117.
    for (int frame = 0; frame < 10; ++frame) s.volume -= 1.0f / 60.0f; // a fading skid
    EXPECT_EQ(static_cast<float>(s.volume), 0.0f);
    s.volume = 3.0f;
    EXPECT_EQ(static_cast<float>(s.volume), 1.0f);
    // NaN needs care of its own, because every ordered comparison with it is false and a plain
    // clamp would let it through.
    s.volume = std::nanf("");
    EXPECT_EQ(static_cast<float>(s.volume), 0.0f);
    AudioListener::volume = -0.5f;
    EXPECT_EQ(static_cast<float>(AudioListener::volume), 0.0f);
}

TEST_F(AudioSourceTest, PlacedSourceFadesWithDistanceAndSitsOnItsSide) {
    AudioSource& s = Source(1.0f, 1.0f);
    s.spatialBlend = 1.0f;
    s.minDistance = 2.0f;
    s.Play();
    // At the minimum distance the gain is still full; at 8 it is 2 / 8 = 0.25. The later yaw of 90
    // degrees turns the listener towards +x, which leaves the source at +z on its left.
    s.transform().SetPosition({0, 0, 2});
    EXPECT_FLOAT_EQ(Heard().first, 1.0f);
    s.transform().SetPosition({0, 0, 8});
    EXPECT_FLOAT_EQ(Heard().first, 0.25f);
    // Turning the listener to face the source's left puts the sound in the left ear.
    listener->transform().SetEulerAngles({0, 90, 0});
    auto [left, right] = Heard();
    EXPECT_FLOAT_EQ(left, 0.25f);
    EXPECT_NEAR(right, 0.0f, 1e-6f);
}

TEST_F(AudioSourceTest, ClockFollowsPitchAndANonLoopingClipEnds) {
    AudioSource& once = Source(1.0f, 0.5f, false);
    AudioSource& fast = Source(1.0f, 10.0f);
    fast.pitch = 2.0f;
    once.Play();
    fast.Play();
    // No block is mixed here, so the clocks advance with frames alone. 15 frames are 0.25 s, or
    // 0.5 s of clip at pitch 2; after 35 frames, about 0.58 s, the half-second clip has ended
    // while the looping one goes on.
    for (int i = 0; i < 15; ++i) world.Frame(kFrame);
    EXPECT_TRUE(once.isPlaying());
    EXPECT_NEAR(once.time(), 0.25f, 1e-3f);
    EXPECT_NEAR(fast.time(), 0.5f, 1e-3f);
    for (int i = 0; i < 20; ++i) world.Frame(kFrame);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_TRUE(fast.isPlaying());
}

TEST_F(AudioSourceTest, TimeScaleZeroPausesAllButSourcesThatIgnoreIt) {
    AudioSource& engineNote = Source(0.25f, 1.0f);
    AudioSource& menuClick = Source(0.5f, 1.0f);
    menuClick.ignoreListenerPause = true;
    engineNote.Play();
    menuClick.Play();
    EXPECT_FLOAT_EQ(Heard().first, 0.75f);
    // A zero time scale holds the source's clock but leaves isPlaying true, whereas Pause makes it
    // false. The scale is global, so it must return to 1 before the test ends.
    Time::SetTimeScale(0.0f);
    EXPECT_FLOAT_EQ(Heard().first, 0.5f);
    const float held = engineNote.time();
    world.Frame(kFrame);
    EXPECT_EQ(engineNote.time(), held);
    EXPECT_TRUE(engineNote.isPlaying());
    Time::SetTimeScale(1.0f);
    EXPECT_FLOAT_EQ(Heard().first, 0.75f);
    engineNote.Pause();
    EXPECT_FALSE(engineNote.isPlaying());
    EXPECT_FLOAT_EQ(Heard().first, 0.5f);
}

TEST_F(AudioSourceTest, DisablingStopsAndPlayOnAwakeStartsAgain) {
    auto& object = world.CreateGameObject("Car");
    // The object is inactive while the component is added, so play on awake waits until the clip
    // and loop flag are set.
    object.SetActive(false);
    auto& s = object.AddComponent<AudioSource>();
    s.loop = true;
    s.clip = AudioClip::Create("hum", std::vector<float>(44100, 0.5f));
    object.SetActive(true); // play on awake
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FLOAT_EQ(Heard().first, 0.5f);
    // The one-shot is a second sound on the same source; the silence below shows that deactivating
    // ends it as well as the loop.
    s.PlayOneShot(ClipLibrary::Get("Click"));
    object.SetActive(false);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FLOAT_EQ(Heard().first, 0.0f);
}

TEST_F(AudioSourceTest, NoListenerMeansSilenceAndOneInformationLine) {
    LogCapture log;
    listener->SetEnabled(false);
    Source(1.0f, 1.0f).Play();
    EXPECT_FLOAT_EQ(Heard().first, 0.0f);
    // A second frame without a listener must not log the message again.
    Heard();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Information);
}

TEST(AudioSourceFields, SceneFilesNameLibraryClips) {
    // Neither field read here refers to a scene object, so the resolver can do nothing.
    struct NoRefs : ReadContext {
        void ResolveObject(const Json&, std::function<void(GameObject*)>) override {}
    } ctx;
    // The types must be registered before the lookup, or the registry has no entry to find.
    RegisterAudioTypes();
    const TypeInfo* type = Registry::Get().FindComponent("AudioSource");
    ASSERT_TRUE(type);
    AudioSource source;
    type->FindField("clip")->read(&source, Json("Skid"), ctx);
    type->FindField("rolloffMode")->read(&source, Json("Linear"), ctx);
    ASSERT_TRUE(source.clip);
    EXPECT_EQ(source.clip->name(), "Skid");
    EXPECT_EQ(source.rolloffMode, AudioRolloffMode::Linear);
    EXPECT_EQ(type->FindField("clip")->write(&source), Json("Skid"));
    try {
        type->FindField("clip")->read(&source, Json("Horn"), ctx);
        FAIL() << "an unknown sound was accepted";
    } catch (const FieldError& e) {
        // The message lists every library sound in alphabetical order, so adding or renaming one
        // means changing this text.
        EXPECT_NE(std::string(e.what()).find("unknown sound \"Horn\" (known: Click, EngineLoop, Music, Nitro, Skid)"),
                  std::string::npos)
            << e.what();
    }
}
