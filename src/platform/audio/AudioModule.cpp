/*
 * Carries the game's sound state to a mixer that SDL's audio callback drains. Starting, stopping
 * and one-shots are passed on as they happen, while gain, pitch and pause changes are found once
 * per frame in Render by comparing each source with what was last sent. Voices are addressed by
 * the source's id, so a source and its voice are matched without sharing pointers to the source.
 * When no driver at all could be opened, nothing is submitted.
 */
#include "platform/audio/AudioModule.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace engine {

namespace {

constexpr int kBlockFrames = 1024;
// Smallest change in gain or pitch worth sending; a gain moving from 0.5 to 0.50005 sends nothing.
constexpr float kResend = 1e-4f;

// A frame is two floats, left and right, so a buffer of 8192 bytes asks the mixer for 1024 frames.
void Callback(void* user, Uint8* stream, int bytes) {
    static_cast<Mixer*>(user)->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

std::optional<ListenerPose> PoseOf(const World& world) {
    const AudioListener* l = AudioListener::Current(world);
    if (!l) return std::nullopt;
    return ListenerPose{l->transform().position(), l->transform().right()};
}

} // namespace

AudioModule::AudioModule() : AudioModule(Options{}) {}

// Without a requested device, commands are still submitted, because the owner pulls the sound out
// of the mixer itself.
AudioModule::AudioModule(Options options) : mixer_(std::make_unique<Mixer>(AudioClip::kDefaultFrequency)) {
    submit_ = options.openDevice ? OpenDevice() : true;
}

AudioModule::~AudioModule() {
    // The device must close before mixer_ is destroyed, since the callback works on a raw pointer
    // to the mixer.
    if (device_) SDL_CloseAudioDevice(device_); // waits for a callback in progress
    if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mixer_->Collect();
}

// Tries one driver by name, or SDL's own choice when the name is null. A failure leaves no device
// open and the audio subsystem released, so the caller can go straight on to the next driver.
bool AudioModule::TryDriver(const char* name) {
    // An override, because SDL_AUDIODRIVER would otherwise beat our own fallback choice.
    if (name) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, name, SDL_HINT_OVERRIDE);
    // The hint is needed only while the subsystem starts, so it is reset right after, whether or
    // not that worked.
    const int init = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (name) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (init != 0) return false;
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = AudioClip::kDefaultFrequency;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBlockFrames;
    want.callback = &Callback;
    want.userdata = mixer_.get();
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0); // SDL converts to the device's format
    if (!device_) {
        // Balances the successful init above; audioInit_ is still false, so the destructor would
        // not do it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    audioInit_ = true;
    const char* current = SDL_GetCurrentAudioDriver();
    driver_ = current ? current : "";
    // SDL opens a device paused; the callback starts running from here.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool AudioModule::OpenDevice() {
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    bool opened = false;
    // A driver set in the environment is the only real one tried; if it fails, the silent fallback
    // below is next.
    if (asked && *asked) {
        opened = TryDriver(nullptr);
    } else {
        // Without sound hardware the ALSA and sndio libraries print their failures straight to
        // standard error; skip them there instead of cluttering a silent run with error lines.
        std::error_code error;
        const bool hardware = std::filesystem::exists("/dev/snd", error);
        for (int i = 0; i < SDL_GetNumAudioDrivers() && !opened; ++i) {
            const std::string name = SDL_GetAudioDriver(i);
            // These two open without any sound hardware and would end the search before a real
            // driver had its turn.
            if (name == "disk" || name == "dummy") continue;
            if (!hardware && (name == "alsa" || name == "sndio")) continue;
            opened = TryDriver(name.c_str());
        }
    }
    if (opened && driver_ != "dummy") return true;
    // The dummy driver may already be open because the environment asked for it; then it is not
    // opened a second time.
    if (opened || TryDriver("dummy")) {
        Log::Info("No sound device: the game runs silent");
        return true;
    }
    Log::Warning(std::string("Sound is off: ") + SDL_GetError());
    return false;
}

// Works out what a source should sound like now, for both a new voice and the per-frame
// comparison.
VoiceParams AudioModule::ParamsFor(const AudioSource& source, const ListenerPose* listener) {
    const StereoGain g = SpatialGain(source.spatial(), source.transform().position(), listener);
    // A pitch of 6 is held to 4, a negative one to 0, and a NaN plays at normal speed. Left in, a
    // NaN would make the comparison in Sync false and changes of pitch would go unsent.
    const float pitch = std::isfinite(source.pitch) ? std::clamp(source.pitch, 0.0f, 4.0f) : 1.0f;
    return VoiceParams{g.left, g.right, pitch};
}

VoiceParams AudioModule::ParamsFor(const AudioSource& source) {
    World* world = source.gameObject().world();
    const auto pose = world ? PoseOf(*world) : std::nullopt;
    return ParamsFor(source, pose ? &*pose : nullptr);
}

// Starts the source's voice at its current time, so it serves both Play and a jump in time. The
// source's state must be set before the call, because clock, pause and gains are read from it
// here.
void AudioModule::SourcePlayed(AudioSource& source) {
    if (!submit_) return;
    const VoiceParams p = ParamsFor(source);
    const bool paused = source.pausedNow();
    if (source.clip) source.clip->data(); // made here, never in the audio callback
    mixer_->Play(source.id_, source.clip, source.loop, source.time_, p, paused);
    // Remembering what was sent keeps the next Sync from sending the same values again.
    source.sentLeft_ = p.gainLeft;
    source.sentRight_ = p.gainRight;
    source.sentPitch_ = p.pitch;
    source.sentPaused_ = paused;
}

void AudioModule::SourceStopped(AudioSource& source) {
    if (submit_) mixer_->Stop(source.id_);
}

void AudioModule::SourceOneShot(AudioSource& source, const AudioClipPtr& clip, float volumeScale) {
    if (!submit_) return;
    // A negative scale becomes silence and a non-finite one counts as 1.
    const float scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 1.0f;
    if (clip) clip->data();
    mixer_->PlayOneShot(source.id_, clip, scale, ParamsFor(source), source.pausedNow());
}

// Compares with the values last sent, not with those of the last frame, so a slow drift adds up
// until it passes the threshold and is sent.
void AudioModule::Sync(AudioSource& source, const ListenerPose* listener) {
    const VoiceParams p = ParamsFor(source, listener);
    if (std::fabs(p.gainLeft - source.sentLeft_) > kResend || std::fabs(p.gainRight - source.sentRight_) > kResend ||
        std::fabs(p.pitch - source.sentPitch_) > kResend) {
        mixer_->SetParams(source.id_, p);
        source.sentLeft_ = p.gainLeft;
        source.sentRight_ = p.gainRight;
        source.sentPitch_ = p.pitch;
    }
    // AudioSource::Pause and UnPause only set a flag; this is where the mixer learns of it, along
    // with a stopped or restarted game clock.
    const bool paused = source.pausedNow();
    if (paused != source.sentPaused_) {
        mixer_->SetPaused(source.id_, paused);
        source.sentPaused_ = paused;
    }
}

void AudioModule::Render(World& world) {
    mixer_->Collect();
    if (!submit_) return;
    const float master = AudioListener::volume;
    // The remembered value starts at -1, so the default volume of 1 is sent on the first frame.
    if (master != sentMaster_) {
        mixer_->SetMasterVolume(master);
        sentMaster_ = master;
    }
    // Looked up once, so that every source of this frame is placed against the same listener.
    const auto pose = PoseOf(world);
    bool unheard = false;
    for (AudioSource* s : AudioSource::Enabled()) {
        // The list of enabled sources is shared by all worlds, so those of other worlds are passed
        // over.
        if (s->gameObject().world() != &world || !s->isActiveAndEnabled()) continue;
        Sync(*s, pose ? &*pose : nullptr);
        unheard = unheard || (!pose && s->isPlaying());
    }
    // Reported once, not on every frame; SceneReplaced allows the message again for the next
    // scene.
    if (unheard && !reportedNoListener_) {
        reportedNoListener_ = true;
        Log::Info("No audio listener in the scene: its sounds are not heard");
    }
}

void AudioModule::SceneReplaced(World&) { reportedNoListener_ = false; }

} // namespace engine
