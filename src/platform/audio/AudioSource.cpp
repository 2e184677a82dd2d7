/*
 * Keeps a source's play state and clock, and tells the audio module of each start, stop and
 * one-shot. Update advances the clock itself, so a looping clip wraps and a finished one ends even
 * in a world without an audio module. Enabled sources also sit in one static list, which the
 * module walks every frame.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/audio/AudioModule.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace engine {

namespace {
// Ids start at 1, and the atomic counter gives sources built at the same time different ones.
std::uint32_t NextVoiceId() {
    static std::atomic<std::uint32_t> next{1};
    return next++;
}
} // namespace

AudioSource::AudioSource() : id_(NextVoiceId()) {}

AudioSource::~AudioSource() { std::erase(List(), this); }

std::vector<AudioSource*>& AudioSource::List() {
    static std::vector<AudioSource*> list;
    return list;
}

const std::vector<AudioSource*>& AudioSource::Enabled() { return List(); }

AudioModule* AudioSource::Module() const {
    World* world = gameObject().world();
    return world ? world->GetModule<AudioModule>() : nullptr;
}

SpatialSettings AudioSource::spatial() const {
    return SpatialSettings{volume, spatialBlend, minDistance, maxDistance, rolloffMode, mute};
}

// An explicit Pause() wins over ignoreListenerPause, which shields only from a time scale of zero.
bool AudioSource::pausedNow() const {
    if (paused_) return true;
    if (ignoreListenerPause) return false;
    World* world = gameObject().world();
    return world && world->time().timeScale == 0.0f;
}

void AudioSource::Play() {
    // Returns before any state changes, so a sound already playing carries on.
    if (!clip || clip->samples() == 0) return;
    playing_ = true;
    paused_ = false;
    time_ = 0.0;
    // Ends the doze that Update enters while nothing plays, so that the clock is counted again.
    Wake();
    // Comes last because the module reads the clock and pause state set above.
    if (AudioModule* m = Module()) m->SourcePlayed(*this);
}

void AudioSource::Stop() {
    playing_ = paused_ = false;
    time_ = 0.0;
    if (AudioModule* m = Module()) m->SourceStopped(*this); // one-shots stop too
}

void AudioSource::Pause() {
    // A source that is not playing ignores this, so a later Play is not needed to clear a stale
    // pause.
    if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!oneShot || oneShot->samples() == 0) return;
    if (AudioModule* m = Module()) m->SourceOneShot(*this, oneShot, volumeScale);
}

// On a clip of 2 seconds, 5 becomes 2 and -1 becomes 0. A playing source is submitted again so
// that its voice moves too; a stopped one only stores the time, which Play resets.
void AudioSource::SetTime(float seconds) {
    if (!clip || !std::isfinite(seconds)) return;
    time_ = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(clip->length()));
    if (playing_)
        if (AudioModule* m = Module()) m->SourcePlayed(*this);
}

void AudioSource::OnEnable() {
    List().push_back(this);
    // Applies at every enabling, not just the first, and starts from the beginning because
    // OnDisable rewinds.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    std::erase(List(), this);
}

void AudioSource::Update() {
    // A car's skid and nitro sounds stand stopped most of a race: nothing to count until Play.
    if (!playing_) {
        Doze();
        return;
    }
    // The clock stands still while paused, so UnPause resumes at the same place.
    if (pausedNow() || !clip) return;
    // Sound runs on real time: slow motion slows the cars, not the engine note's clock.
    time_ += Time::unscaledDeltaTime() * std::clamp(pitch, 0.0f, 4.0f);
    const double length = clip->length();
    if (time_ < length) return;
    if (loop && length > 0.0) {
        // Keeps the overshoot, so the loop does not lose time: 2.1 seconds into a clip of 2
        // becomes 0.1.
        time_ = std::fmod(time_, length);
    } else {
        // The mixer is not told here; only the game's side of the state is cleared.
        playing_ = false;
        time_ = 0.0;
    }
}

} // namespace engine
