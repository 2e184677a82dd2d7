/*
 * Computes a left and a right gain from a source's settings and its place relative to the
 * listener. SpatialGain scales DistanceAttenuation by pan, blends it with a flat gain of 1, then
 * applies the volume; non-finite settings are replaced before use.
 */
#include "platform/audio/Spatial.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float Sane(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
} // namespace

float DistanceAttenuation(AudioRolloffMode rolloff, float distance, float minDistance, float maxDistance) {
    const float lo = std::max(Sane(minDistance, 1.0f), 0.01f);
    const float hi = std::max(Sane(maxDistance, 500.0f), lo);
    const float d = std::max(Sane(distance, 0.0f), 0.0f);
    if (d <= lo) return 1.0f;
    // With minimum 10 and maximum 110, a distance of 60 gives 0.5; equal limits give 0 instead of
    // a division by zero.
    if (rolloff == AudioRolloffMode::Linear) return hi > lo ? std::clamp(1.0f - (d - lo) / (hi - lo), 0.0f, 1.0f) : 0.0f;
    return lo / std::min(d, hi);
}

StereoGain SpatialGain(const SpatialSettings& s, Vector3 sourcePosition, const ListenerPose* listener) {
    if (!listener || s.mute) return {};
    const float volume = std::clamp(Sane(s.volume, 0.0f), 0.0f, 1.0f);
    const float blend = std::clamp(Sane(s.spatialBlend, 0.0f), 0.0f, 1.0f);
    StereoGain placed{1.0f, 1.0f};
    if (blend > 0.0f) {
        const Vector3 offset = sourcePosition - listener->position;
        const float distance = Vec::Magnitude(offset);
        const float a = DistanceAttenuation(s.rolloff, distance, s.minDistance, s.maxDistance);
        // Balance panning keeps a source straight ahead at full volume in both ears.
        const float pan = distance > 1e-4f ? std::clamp(Vec::Dot(offset / distance, Vec::Normalized(listener->right)), -1.0f, 1.0f) : 0.0f;
        // Only the far ear is turned down: pan 0.5 gives left 0.5a and right a.
        placed.left = a * (1.0f - std::max(pan, 0.0f));
        placed.right = a * (1.0f + std::min(pan, 0.0f));
    }
    return StereoGain{volume * ((1.0f - blend) + blend * placed.left), volume * ((1.0f - blend) + blend * placed.right)};
}

} // namespace engine
