#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/ClipLibrary.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int frequency)
    : name_(std::move(name)), data_(std::move(samples)), frequency_(std::max(frequency, 1)) {
    // A NaN in a clip would poison every voice mixed with it.
    for (float& s : data_)
        if (!std::isfinite(s)) s = 0.0f;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int frequency) {
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(samples), frequency));
}

void FieldCodec<AudioClipPtr>::Read(const Json& v, AudioClipPtr& out, ReadContext&) {
    if (v.is_null()) {
        out.reset();
        return;
    }
    if (!v.is_string()) throw FieldError("expected a sound name, found " + JsonKind(v));
    AudioClipPtr clip = ClipLibrary::Get(v.get<std::string>());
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
