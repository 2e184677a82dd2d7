/*
 * Tests the mixer alone, with no world or device, by starting voices under numeric source ids and
 * mixing blocks on the test's own thread. Output is interleaved left and right, so frame i sits at
 * 2i and 2i + 1. Constant clips let the level show the gain, and the count of non-zero frames show
 * how long a voice played.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/Mixer.h"

using namespace engine;

namespace {

AudioClipPtr Constant(float value, int samples) {
    return AudioClip::Create("constant", std::vector<float>(static_cast<std::size_t>(samples), value));
}

std::vector<float> MixBlock(Mixer& mixer, int frames) {
    std::vector<float> out(static_cast<std::size_t>(2 * frames));
    mixer.Mix(out.data(), frames);
    return out;
}

// Looks at the left channel only, so it needs a voice whose left gain is not zero.
int SoundingFrames(const std::vector<float>& stereo) {
    int n = 0;
    for (std::size_t i = 0; i < stereo.size(); i += 2) n += stereo[i] != 0.0f ? 1 : 0;
    return n;
}

} // namespace

TEST(Mixer, GainScalesAmplitudeInEachEar) {
    struct Case {
        float left, right, master;
    };
    for (Case c : {Case{1, 1, 1}, Case{0.5f, 0.5f, 1}, Case{0.25f, 1, 1}, Case{1, 0, 1}, Case{0.5f, 0.5f, 0.5f}}) {
        Mixer mixer;
        mixer.SetMasterVolume(c.master);
        mixer.Play(1, Constant(0.8f, 44100), true, 0.0, VoiceParams{c.left, c.right, 1.0f}, false);
        const auto out = MixBlock(mixer, 256);
        // The first left and the last right sample are checked, so a new voice must start at its
        // gain at once, without a glide, and keep it to the end of the block.
        EXPECT_FLOAT_EQ(out[0], 0.8f * c.left * c.master);
        EXPECT_FLOAT_EQ(out[255 * 2 + 1], 0.8f * c.right * c.master);
    }
}

TEST(Mixer, GainChangesGlideOverOneBlockAndThenHold) {
    Mixer mixer;
    mixer.Play(1, Constant(1.0f, 44100), true, 0.0, VoiceParams{1, 1, 1}, false);
    // This block lets the voice settle at gain 1, giving the change below a level to glide from.
    MixBlock(mixer, 64);
    mixer.SetParams(1, VoiceParams{0.5f, 0.5f, 1});
    const auto ramp = MixBlock(mixer, 64);
    EXPECT_GT(ramp[0], 0.5f);
    EXPECT_LT(ramp[0], 1.0f);
    EXPECT_NEAR(ramp[63 * 2], 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(MixBlock(mixer, 64)[0], 0.5f);
}

TEST(Mixer, PitchTwoPlaysTwiceAsFast) {
    for (float pitch : {1.0f, 2.0f, 0.5f}) {
        Mixer mixer;
        mixer.Play(1, Constant(1.0f, 4410), false, 0.0, VoiceParams{1, 1, pitch}, false);
        // 10000 frames leave room for the slowest case: 4410 samples at pitch 0.5 last 8820
        // frames, and at pitch 2 they last 2205.
        const auto out = MixBlock(mixer, 10000);
        EXPECT_NEAR(SoundingFrames(out), 4410 / pitch, 1.0) << pitch;
    }
}

TEST(Mixer, StartTimeSkipsIntoTheClip) {
    Mixer mixer;
    mixer.Play(1, Constant(1.0f, 44100), false, 0.5, VoiceParams{}, false);
    // Starting 0.5 s in skips 22050 of the 44100 samples, so half the block is silent.
    EXPECT_NEAR(SoundingFrames(MixBlock(mixer, 44100)), 22050, 1);
    mixer.Play(2, Constant(1.0f, 100), false, 5.0, VoiceParams{}, false); // past the end
    EXPECT_EQ(SoundingFrames(MixBlock(mixer, 100)), 0);
}

TEST(Mixer, PauseHoldsThePlaceAndStopFadesOutOneShotsToo) {
    Mixer mixer;
    mixer.Play(1, Constant(1.0f, 1000), false, 0.0, VoiceParams{}, false);
    MixBlock(mixer, 400);
    mixer.SetPaused(1, true);
    EXPECT_EQ(SoundingFrames(MixBlock(mixer, 400)), 0);
    mixer.SetPaused(1, false);
    // The paused block used up nothing, so 1000 - 400 = 600 samples are left.
    EXPECT_NEAR(SoundingFrames(MixBlock(mixer, 1000)), 600, 1);

    mixer.Play(1, Constant(0.25f, 44100), true, 0.0, VoiceParams{}, false);
    // The one-shot shares id 1 but does not replace the loop: both sound, giving 0.25 + 0.5 =
    // 0.75. Stop then fades both to nothing within the next block, here 16 frames.
    mixer.PlayOneShot(1, Constant(0.5f, 44100), 1.0f, VoiceParams{}, false);
    EXPECT_FLOAT_EQ(MixBlock(mixer, 16)[0], 0.75f);
    mixer.Stop(1);
    const auto fade = MixBlock(mixer, 16);
    EXPECT_LT(fade[0], 0.75f);
    EXPECT_GT(fade[0], fade[2 * 14]);
    EXPECT_NEAR(fade[2 * 15], 0.0f, 1e-6f);
    EXPECT_EQ(SoundingFrames(MixBlock(mixer, 16)), 0);
}

TEST(Mixer, MoreVoicesThanItHasStealsTheOldestOneShot) {
    Mixer mixer;
    for (int i = 0; i < Mixer::kMaxVoices + 10; ++i)
        mixer.PlayOneShot(static_cast<std::uint32_t>(i + 1), Constant(0.01f, 44100), 1.0f, VoiceParams{}, false);
    const auto out = MixBlock(mixer, 16);
    // The level per voice is low so that the sum is not clipped. Ten more voices were started than
    // are heard; the sum shows how many sound, not which ones were dropped.
    EXPECT_NEAR(out[0], 0.01f * Mixer::kMaxVoices, 1e-4f);
    mixer.Collect(); // the stolen voices' clips come back to this thread
}

TEST(Mixer, LoudSumsAreClippedNotWrapped) {
    Mixer mixer;
    for (std::uint32_t s = 1; s <= 4; ++s) mixer.Play(s, Constant(0.9f, 100), true, 0.0, VoiceParams{}, false);
    const auto out = MixBlock(mixer, 8);
    // The four voices add up to 3.6, which must come out as exactly 1.
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 1.0f);
}
