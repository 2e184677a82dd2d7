/*
 * Describes the audio components to the field registry by pairing each field's name with its
 * member. A source's play state and clock are left out, so scene data sets up a sound but cannot
 * place it midway.
 */
#include "platform/audio/AudioRegistration.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"

namespace engine {

void RegisterAudioTypes() {
    // Text names for the type of the rolloffMode field below.
    EnumNames::Declare(typeid(AudioRolloffMode), {"Logarithmic", "Linear"});
    Registry::Get()
        .Component<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Field("rolloffMode", &AudioSource::rolloffMode)
        .Field("ignoreListenerPause", &AudioSource::ignoreListenerPause);
    // The listener has no fields to list: its volume is static and shared, not part of one
    // component.
    Registry::Get().Component<AudioListener>("AudioListener");
}

} // namespace engine
