#pragma once
// Sound on SDL2 audio. Opens the default output; with no sound device it falls back to SDL's
// silent "dummy" driver, saying so in one information line, and the game runs on unchanged.
// Each frame, after the cameras have moved, it brings the mixer's voices up to date with the
// sources: gains from volume, distance and side, pitch, and the pause of a stopped clock.
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Spatial.h"
#include "platform/core/Module.h"

namespace engine {

class AudioSource;

class AudioModule : public Module {
public:
    struct Options {
        // false: no device; the owner calls mixer().Mix itself (tests, offline rendering).
        bool openDevice = true;
    };

    AudioModule();
    explicit AudioModule(Options options);
    ~AudioModule() override;
    AudioModule(const AudioModule&) = delete;
    AudioModule& operator=(const AudioModule&) = delete;

    void Render(World& world) override;
    void SceneReplaced(World& world) override;

    bool deviceOpen() const { return device_ != 0; }
    // SDL's name for the driver in use ("pulseaudio", "dummy"...), empty without a device.
    const std::string& driver() const { return driver_; }
    Mixer& mixer() { return *mixer_; }

    // Called by AudioSource.
    void SourcePlayed(AudioSource& source);
    void SourceStopped(AudioSource& source);
    void SourceOneShot(AudioSource& source, const AudioClipPtr& clip, float volumeScale);

private:
    bool OpenDevice();
    bool TryDriver(const char* name);
    static VoiceParams ParamsFor(const AudioSource& source, const ListenerPose* listener);
    static VoiceParams ParamsFor(const AudioSource& source);
    void Sync(AudioSource& source, const ListenerPose* listener);

    std::unique_ptr<Mixer> mixer_;
    unsigned device_ = 0;
    bool audioInit_ = false;
    bool submit_ = false;
    std::string driver_;
    float sentMaster_ = -1.0f;
    bool reportedNoListener_ = false;
};

} // namespace engine
