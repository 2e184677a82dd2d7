/*
 * Holds a sound's samples, given at once or made on first read, and converts clips to and from
 * their names in scene data. Both kinds of clip report their length straight away, and both have
 * non-finite samples zeroed before a reader sees them.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/ClipLibrary.h"

namespace engine {

// The count reads data_ after the move into it, which works because data_ is declared before
// count_. A rate of at least 1 keeps length() meaningful.
AudioClip::AudioClip(std::string name, std::vector<float> samples, int frequency)
    : name_(std::move(name)), data_(std::move(samples)), count_(static_cast<int>(data_.size())),
      frequency_(std::max(frequency, 1)) {
    Sanitise();
}

void AudioClip::Sanitise() const {
    // A NaN in a clip would poison every voice mixed with it.
    for (float& s : data_)
        if (!std::isfinite(s)) s = 0.0f;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int frequency) {
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(samples), frequency));
}

std::shared_ptr<AudioClip> AudioClip::CreateDeferred(std::string name, int samples, Maker make, int frequency) {
    auto clip = std::shared_ptr<AudioClip>(new AudioClip(std::move(name), {}, frequency));
    // The promised count is stored now, so samples() and length() answer without running the
    // maker.
    clip->count_ = std::max(samples, 0);
    clip->make_ = make;
    return clip;
}

const std::vector<float>& AudioClip::data() const {
    // Clips made with their samples have no maker and skip this. Threads arriving during the first
    // call wait for it; if the maker throws, the next call tries again.
    if (make_)
        std::call_once(made_, [this] {
            data_ = make_();
            // The stated length is what sources have timed against; the samples must match it.
            data_.resize(static_cast<std::size_t>(count_), 0.0f);
            Sanitise();
        });
    return data_;
}

void FieldCodec<AudioClipPtr>::Read(const Json& v, AudioClipPtr& out, ReadContext&) {
    if (v.is_null()) {
        out.reset();
        return;
    }
    if (!v.is_string()) throw FieldError("expected a sound name, found " + JsonKind(v));
    AudioClipPtr clip = ClipLibrary::Get(v.get<std::string>());
    // An unknown name throws before `out` is assigned, so the previous clip stays in place.
    if (!clip) {
        std::string known;
        for (const auto& n : ClipLibrary::Names()) known += (known.empty() ? "" : ", ") + n;
        throw FieldError("unknown sound \"" + v.get<std::string>() + "\" (known: " + known + ")");
    }
    out = std::move(clip);
}

Json FieldCodec<AudioClipPtr>::Write(const AudioClipPtr& v) {
    if (!v) return nullptr;
    return v->name();
}

} // namespace engine
