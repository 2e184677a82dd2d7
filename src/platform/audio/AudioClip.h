#pragma once
// A sound: mono float samples at a sample rate (the game's own are generated at 44.1 kHz).
// Clips never change once made and are shared, so the mixer can hold one while the game lets go.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Registry.h"

namespace engine {

class AudioClip {
public:
    static constexpr int kDefaultFrequency = 44100;

    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples,
                                             int frequency = kDefaultFrequency);

    const std::string& name() const { return name_; }
    int frequency() const { return frequency_; }
    int channels() const { return 1; }
    int samples() const { return static_cast<int>(data_.size()); }
    float length() const { return frequency_ > 0 ? static_cast<float>(data_.size()) / frequency_ : 0.0f; }
    const std::vector<float>& data() const { return data_; }

private:
    AudioClip(std::string name, std::vector<float> samples, int frequency);
    std::string name_;
    std::vector<float> data_;
    int frequency_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

// Scene files name a clip of the clip library ("EngineLoop"); null is no clip.
template <> struct FieldCodec<AudioClipPtr> {
    static void Read(const Json& v, AudioClipPtr& out, ReadContext&);
    static void Remap(AudioClipPtr&, const RemapContext&) {}
    static Json Write(const AudioClipPtr& v);
};

} // namespace engine
