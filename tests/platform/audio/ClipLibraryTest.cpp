/*
 * Checks the built-in sounds as sample data: that they exist, have a usable level, match their
 * stated lengths, loop smoothly and, for the engine, have the right pitch. Clips come from the
 * library by name, and only the length test calls the synthesiser directly to compare the two.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/ClipLibrary.h"
#include "platform/audio/ClipSynth.h"

using namespace engine;

TEST(ClipLibrary, EverySoundIsThereAudibleAndInRange) {
    for (const char* name : {"EngineLoop", "Skid", "Nitro", "Click", "Music"}) {
        AudioClipPtr clip = ClipLibrary::Get(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_EQ(clip->frequency(), 44100);
        EXPECT_GT(clip->samples(), 1000) << name;
        float peak = 0.0f;
        for (float s : clip->data()) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.3f) << name;
        EXPECT_LE(peak, 1.0f) << name;
        // Compares the handles, not the samples: a second request must return the same clip.
        EXPECT_EQ(ClipLibrary::Get(name), clip) << "made once and shared";
    }
    EXPECT_FALSE(ClipLibrary::Get("Horn"));
}

// The library states each length before making the samples (a silent run never makes them);
// the stated length must be what the synthesiser makes, or sources would time against the wrong
// length.
TEST(ClipLibrary, StatedLengthsAreTheSynthesisedOnes) {
    const std::pair<const char*, std::vector<float> (*)()> made[] = {
        {"EngineLoop", &ClipSynth::EngineLoop}, {"Skid", &ClipSynth::Skid}, {"Nitro", &ClipSynth::Nitro},
        {"Click", &ClipSynth::Click},           {"Music", &ClipSynth::Music}};
    for (const auto& [name, make] : made)
        EXPECT_EQ(static_cast<std::size_t>(ClipLibrary::Get(name)->samples()), make().size()) << name;
}

TEST(ClipLibrary, LoopsJoinWithoutAClick) {
    for (const char* name : {"EngineLoop", "Skid", "Nitro", "Music"}) {
        const auto& d = ClipLibrary::Get(name)->data();
        float largestStep = 0.0f;
        for (std::size_t i = 1; i < d.size(); ++i) largestStep = std::max(largestStep, std::fabs(d[i] - d[i - 1]));
        // When a loop wraps, the last sample is followed by the first. That jump may be no larger
        // than the biggest step between neighbours inside the clip, so the seam does not stand
        // out.
        EXPECT_LE(std::fabs(d.front() - d.back()), largestStep) << name;
    }
}

TEST(ClipLibrary, EngineNoteHasItsFundamentalAt70Hz) {
    // Correlating with the fundamental beats correlating with a neighbouring frequency.
    const auto& d = ClipLibrary::Get("EngineLoop")->data();
    // Summing the squares of the cosine and sine parts gives the strength at f whatever the phase
    // of the note. The factor of 100 below is in energy, so about 10 in amplitude.
    auto energy = [&](double f) {
        double re = 0, im = 0;
        for (std::size_t n = 0; n < d.size(); ++n) {
            re += d[n] * std::cos(2 * 3.14159265358979 * f * n / 44100.0);
            im += d[n] * std::sin(2 * 3.14159265358979 * f * n / 44100.0);
        }
        return re * re + im * im;
    };
    EXPECT_GT(energy(70), 100 * energy(53));
}
