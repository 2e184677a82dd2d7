#pragma once
// How loud a source is in each ear: its volume, its distance to the listener through a rolloff
// curve, and its side, blended between flat (2D) and placed (3D) by the spatial blend.
#include "platform/core/Mathf.h"

namespace engine {

enum class AudioRolloffMode { Logarithmic, Linear };

struct SpatialSettings {
    float volume = 1.0f;
    float spatialBlend = 0.0f; // 0: the same in both ears wherever it is; 1: fully placed
    float minDistance = 1.0f;  // full volume up to here
    float maxDistance = 500.0f;
    AudioRolloffMode rolloff = AudioRolloffMode::Logarithmic;
    bool mute = false;
};

struct ListenerPose {
    Vector3 position{0, 0, 0};
    Vector3 right{1, 0, 0};
};

struct StereoGain {
    float left = 0.0f;
    float right = 0.0f;
};

// Logarithmic: min / distance, held at its value from the maximum distance on (so far cars
// stay faintly audible). Linear: from 1 at the minimum to 0 at the maximum.
float DistanceAttenuation(AudioRolloffMode rolloff, float distance, float minDistance, float maxDistance);

// With no listener nothing is heard.
StereoGain SpatialGain(const SpatialSettings& settings, Vector3 sourcePosition, const ListenerPose* listener);

} // namespace engine
