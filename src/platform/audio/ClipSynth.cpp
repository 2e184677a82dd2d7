/*
 * Builds each sound as a vector of samples by summing sines, in most cases with filtered or raw
 * noise, then scaling the result to a set peak. Skid and Nitro synthesise a little more than a
 * loop needs and pass it through CrossfadeLoop before Normalise; the engine, click and music are
 * made at their final length. Each Noise object is local with a constant seed, so calls share no
 * state and repeat exactly.
 */
#include "platform/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine::ClipSynth {

namespace {

constexpr double kTwoPi = 6.283185307179586;

class Noise {
public:
    // Zero would stay zero through every shift and xor, so it is replaced by 1.
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    float Next() { // white, -1..1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }

private:
    std::uint32_t state_;
};

// A loop whose last `fade` samples run on into its start: the join carries no click even where
// the sound has filter state or noise.
std::vector<float> CrossfadeLoop(std::vector<float> longer, std::size_t length) {
    // `longer` must hold at least `length` samples, or this unsigned subtraction wraps.
    const std::size_t fade = longer.size() - length;
    for (std::size_t i = 0; i < fade; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(fade);
        // At i = 0 the weight is 0, so the loop opens with exactly longer[length], the sample that
        // follows the last one kept; over the fade the original start takes over.
        longer[i] = longer[i] * w + longer[length + i] * (1.0f - w);
    }
    longer.resize(length);
    return longer;
}

void Normalise(std::vector<float>& s, float peak) {
    float m = 0.0f;
    for (float v : s) m = std::max(m, std::fabs(v));
    // Silence is left alone, as its peak of 0 would be the divisor.
    if (m > 0.0f)
        for (float& v : s) v *= peak / m;
}

// Equal temperament around 440 Hz at note 69: note 57 gives 220, note 81 gives 880.
double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

} // namespace

std::vector<float> EngineLoop() {
    // Whole numbers of cycles per second throughout, so one second loops exactly.
    constexpr int f0 = 70;
    constexpr float harmonics[] = {1.0f, 0.9f, 0.35f, 0.6f, 0.2f, 0.3f, 0.12f, 0.18f, 0.06f, 0.08f, 0.04f, 0.05f};
    std::vector<float> out(kLoopSamples);
    Noise noise(7);
    float rumble = 0.0f;
    for (int n = 0; n < kLoopSamples; ++n) {
        const double t = static_cast<double>(n) / kRate;
        double s = 0.0;
        // The 0.7 steps shift the partials' phases against each other and leave their periods
        // alone; the bound of 12 must match the harmonics table.
        for (int k = 0; k < 12; ++k) s += harmonics[k] * std::sin(kTwoPi * f0 * (k + 1) * t + k * 0.7);
        // Firing pulses: the level breathes at half the fundamental.
        s *= 0.8 + 0.2 * std::sin(kTwoPi * (f0 / 2) * t);
        rumble += 0.05f * (noise.Next() - rumble);
        out[static_cast<std::size_t>(n)] = static_cast<float>(s) + 0.6f * rumble;
    }
    Normalise(out, 0.8f);
    return out;
}

std::vector<float> Skid() {
    constexpr std::size_t length = kLoopSamples;
    constexpr std::size_t fade = kRate / 10;
    std::vector<float> out(length + fade);
    Noise noise(11);
    float low = 0.0f, band = 0.0f;
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        // A squeal wandering around 1.1 kHz six times a second.
        const double phase = kTwoPi * 1100.0 * t + (40.0 / 6.0) * std::sin(kTwoPi * 6.0 * t);
        // The phase's sine term swings its rate by 40 Hz either way, so the squeal runs from 1060
        // to 1140 Hz; this adds the octave above at 0.3.
        const double squeal = std::sin(phase) + 0.3 * std::sin(2.0 * phase);
        // Band-limited roar: a low-pass minus a slower low-pass.
        const float w = noise.Next();
        low += 0.25f * (w - low);
        band += 0.02f * (low - band);
        out[n] = static_cast<float>(0.55 * squeal * (0.75 + 0.25 * std::sin(kTwoPi * 3.0 * t))) + 1.4f * (low - band);
    }
    // Joined before scaling, because the crossfade can change the peak.
    out = CrossfadeLoop(std::move(out), length);
    Normalise(out, 0.7f);
    return out;
}

std::vector<float> Nitro() {
    constexpr std::size_t length = kLoopSamples;
    constexpr std::size_t fade = kRate / 8;
    std::vector<float> out(length + fade);
    Noise noise(23);
    float air = 0.0f, burn = 0.0f;
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        const float w = noise.Next();
        // The hiss opens and closes three times a second.
        const float cutoff = static_cast<float>(0.12 + 0.08 * std::sin(kTwoPi * 3.0 * t));
        // The coefficient moves between 0.04 and 0.20; a larger one lets more high noise through.
        air += cutoff * (w - air);
        burn += 0.01f * (w - burn);
        out[n] = 0.8f * air + 3.0f * burn + static_cast<float>(0.15 * std::sin(kTwoPi * 55.0 * t));
    }
    out = CrossfadeLoop(std::move(out), length);
    Normalise(out, 0.7f);
    return out;
}

std::vector<float> Click() {
    constexpr std::size_t length = kClickSamples;
    std::vector<float> out(length);
    Noise noise(5);
    for (std::size_t n = 0; n < length; ++n) {
        const double t = static_cast<double>(n) / kRate;
        const double tick = n < kRate / 1000 ? 0.5 * noise.Next() : 0.0;
        // By the end at 40 ms the decay is down to exp(-5), about 0.7%, so the sound stops with
        // almost no step.
        out[n] = static_cast<float>((std::sin(kTwoPi * 1800.0 * t) + tick) * std::exp(-t / 0.008));
    }
    Normalise(out, 0.6f);
    return out;
}

std::vector<float> Music() {
    constexpr double beat = 0.5; // 120 a minute
    constexpr int beatsPerChord = 4;
    // Root position triads (MIDI notes): C, G, A minor, F.
    constexpr int chords[4][3] = {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}};
    constexpr double chordSeconds = beat * beatsPerChord;
    static_assert(4 * chordSeconds * kRate == kMusicSamples);
    constexpr std::size_t length = kMusicSamples;
    std::vector<double> mix(length, 0.0);

    auto addNote = [&](double start, double duration, double freq, double level, double attack, double release,
                       int partials) {
        const auto first = static_cast<std::size_t>(start * kRate);
        const auto count = static_cast<std::size_t>(duration * kRate);
        for (std::size_t i = 0; i < count && first + i < length; ++i) {
            const double t = static_cast<double>(i) / kRate;
            // The lowest of full level, attack ramp and release ramp wins. A bass note of 0.45 s
            // with a 0.35 s release starts falling at 0.10 s and reaches zero at its end; notes
            // fading out like this let the music loop without a crossfade.
            const double env = std::min({1.0, t / attack, std::max(0.0, (duration - t) / release)});
            double s = 0.0;
            for (int p = 1; p <= partials; ++p) s += std::sin(kTwoPi * freq * p * t) / (p * p);
            mix[first + i] += level * env * s;
        }
    };

    for (int c = 0; c < 4; ++c) {
        const double start = c * chordSeconds;
        for (int note : chords[c]) addNote(start, chordSeconds, Midi(note), 0.22, 0.25, 0.4, 3);
        for (int b = 0; b < beatsPerChord; ++b) // bass on every beat, two octaves under the root
            addNote(start + b * beat, beat * 0.9, Midi(chords[c][0] - 24), 0.45, 0.005, 0.35, 4);
        for (int e = 0; e < beatsPerChord * 2; ++e) { // arpeggio in eighths, an octave up
            // For C this plays 72, 76, 79, 84, 76, 79, 72, 88: the triad cycles in threes while
            // every fourth note jumps another octave.
            const int note = chords[c][e % 3] + 12 + (e % 4 == 3 ? 12 : 0);
            addNote(start + e * beat / 2, beat / 2 * 0.8, Midi(note), 0.12, 0.003, 0.18, 2);
        }
    }
    std::vector<float> out(mix.begin(), mix.end());
    Normalise(out, 0.7f);
    return out;
}

} // namespace engine::ClipSynth
