#pragma once
// A sound: mono float samples at a sample rate (the game's own are generated at 44.1 kHz).
// Clips never change once made and are shared, so the mixer can hold one while the game lets go.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Registry.h"

namespace engine {

class AudioClip {
public:
    static constexpr int kDefaultFrequency = 44100;

    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples,
                                             int frequency = kDefaultFrequency);

    // A clip of a known length whose samples are made by `make` the first time they are read:
    // a run with no sound device (every headless race) never pays for synthesis.
    using Maker = std::vector<float> (*)();
    static std::shared_ptr<AudioClip> CreateDeferred(std::string name, int samples, Maker make,
                                                     int frequency = kDefaultFrequency);

    const std::string& name() const { return name_; }
    int frequency() const { return frequency_; }
    int channels() const { return 1; }
    int samples() const { return count_; }
    float length() const { return frequency_ > 0 ? static_cast<float>(count_) / frequency_ : 0.0f; }
    // Makes a deferred clip's samples on first use; call it on the game thread before a clip
    // reaches the mixer, so that the audio callback never synthesises.
    const std::vector<float>& data() const;

private:
    AudioClip(std::string name, std::vector<float> samples, int frequency);
    void Sanitise() const;

    std::string name_;
    mutable std::vector<float> data_;
    int count_ = 0;
    int frequency_;
    Maker make_ = nullptr;
    mutable std::once_flag made_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

// Scene files name a clip of the clip library ("EngineLoop"); null is no clip.
template <> struct FieldCodec<AudioClipPtr> {
    static void Read(const Json& v, AudioClipPtr& out, ReadContext&);
    static void Remap(AudioClipPtr&, const RemapContext&) {}
    static Json Write(const AudioClipPtr& v);
};

} // namespace engine
