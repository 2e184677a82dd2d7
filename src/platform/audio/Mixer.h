#pragma once
// Sums the playing voices into the device's stereo stream. The game thread sends commands
// through a lock-free queue; the device thread applies them at the start of each block, mixes,
// and hands clips it has finished with back through a second queue, so the device thread never
// frees memory and the game thread never waits.
#include <array>
#include <cstdint>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SpscQueue.h"

namespace engine {

struct VoiceParams {
    float gainLeft = 1.0f; // volume, distance and pan together
    float gainRight = 1.0f;
    float pitch = 1.0f;
};

class Mixer {
public:
    static constexpr int kMaxVoices = 64;

    explicit Mixer(int outputRate = AudioClip::kDefaultFrequency);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // --- game thread ------------------------------------------------------------------------
    // The source's main voice (re)starts `clip` at `startSeconds`.
    void Play(std::uint32_t source, AudioClipPtr clip, bool loop, double startSeconds, VoiceParams params, bool paused);
    // An extra voice that plays `clip` once, following the source's later gains scaled by `volumeScale`.
    void PlayOneShot(std::uint32_t source, AudioClipPtr clip, float volumeScale, VoiceParams params, bool paused);
    // The main voice and the one-shots, faded out over the next block rather than cut (a cut
    // mid-wave clicks).
    void Stop(std::uint32_t source);
    void SetPaused(std::uint32_t source, bool paused);
    void SetParams(std::uint32_t source, VoiceParams params);
    void SetMasterVolume(float volume);
    // Lets go of the clips the device thread has finished with.
    void Collect();
    int droppedCommands() const { return dropped_; }

    // --- device thread ------------------------------------------------------------------------
    void Mix(float* stereo, int frames);
    int outputRate() const { return outputRate_; }

private:
    enum class Op : std::uint8_t { Play, OneShot, Stop, Pause, Params, Master };
    struct Command {
        Op op = Op::Stop;
        std::uint32_t source = 0;
        AudioClipPtr clip;
        bool loop = false;
        bool paused = false;
        double start = 0.0;
        float scale = 1.0f;
        VoiceParams params;
    };
    struct Voice {
        std::uint32_t source = 0;
        AudioClipPtr clip;
        bool oneShot = false;
        bool loop = false;
        bool paused = false;
        bool stopping = false; // fading to silence over this block, then gone
        double position = 0.0; // in clip samples
        float scale = 1.0f;
        VoiceParams target;
        float gainLeft = 0.0f; // what the last block ended on; ramps to the target
        float gainRight = 0.0f;
        std::uint64_t started = 0;
    };

    void Send(Command& c);
    void Apply(Command& c);
    Voice* FreeVoice(bool stealOneShot);
    void Start(Voice& v, Command& c, bool oneShot);
    void End(Voice& v);
    void MixVoice(Voice& v, float* stereo, int frames);

    int outputRate_;
    int dropped_ = 0;
    SpscQueue<Command, 1024> commands_;
    SpscQueue<AudioClipPtr, 2048> finished_;
    // Device thread only.
    std::array<Voice, kMaxVoices> voices_{};
    float master_ = 1.0f;
    std::uint64_t startCounter_ = 0;
};

} // namespace engine
