#pragma once
// The game's sounds, synthesised rather than recorded: mono floats at 44.1 kHz, looped ones
// made to join seamlessly. Deterministic (own noise generator), so every run sounds the same
// and the game's random numbers are left alone.
#include <vector>

namespace engine::ClipSynth {

inline constexpr int kRate = 44100;
// Lengths in samples, known before anything is made (the clip library states them up front).
inline constexpr int kLoopSamples = kRate;              // the engine, skid and nitro loops
inline constexpr int kClickSamples = kRate * 40 / 1000;
inline constexpr int kMusicSamples = 8 * kRate;         // four chords of two seconds

// One second of a four-cylinder note at 70 Hz; the car raises its pitch with the revs.
std::vector<float> EngineLoop();
// Tyre squeal over rough road noise, one second, looped.
std::vector<float> Skid();
// Rushing air with a low burn underneath, one second, looped.
std::vector<float> Nitro();
// A short bright tick for buttons, 40 ms.
std::vector<float> Click();
// Eight seconds of C, G, A minor and F at 120 beats a minute: pad, bass and arpeggio, looped.
std::vector<float> Music();

} // namespace engine::ClipSynth
