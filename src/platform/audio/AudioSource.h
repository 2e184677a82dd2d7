#pragma once
// A sound emitter on a scene object: one clip played (looping or not) with volume, pitch and
// placement, plus any number of one-shots. Its play state and clock are kept here on the game's
// side, so a headless run with no sound device answers isPlaying and time exactly as a player's
// run does; the audio module only turns that state into mixer commands.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Spatial.h"
#include "platform/audio/UnitFloat.h"
#include "platform/core/Component.h"

namespace engine {

class AudioModule;

class AudioSource : public Component {
public:
    AudioClipPtr clip;
    bool playOnAwake = true;
    bool loop = false;
    bool mute = false;
    UnitFloat volume = 1.0f;
    float pitch = 1.0f;        // playback speed; 2 plays twice as fast and an octave higher
    float spatialBlend = 0.0f; // 0 2D .. 1 3D
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    // Keeps playing while the game is paused (time scale 0): menus, the pause panel's clicks.
    bool ignoreListenerPause = false;

    AudioSource();
    ~AudioSource() override;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);
    // False once stopped, paused or played to its end.
    bool isPlaying() const { return playing_ && !paused_; }
    float time() const { return static_cast<float>(time_); }
    void SetTime(float seconds);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    std::uint32_t voiceId() const { return id_; }
    SpatialSettings spatial() const;
    // Paused by Pause(), or by the game's pause unless it ignores it.
    bool pausedNow() const;
    static const std::vector<AudioSource*>& Enabled();

private:
    friend class AudioModule;
    AudioModule* Module() const;
    static std::vector<AudioSource*>& List();

    std::uint32_t id_;
    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0.0;
    // What the mixer was last told, so that unchanged sources send nothing.
    float sentLeft_ = -1.0f, sentRight_ = -1.0f, sentPitch_ = -1.0f;
    bool sentPaused_ = false;
};

} // namespace engine
