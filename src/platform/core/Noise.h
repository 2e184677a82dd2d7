#pragma once
// Smooth two-dimensional gradient noise, for slow random drifts (an AI driver's line and
// throttle). The same point gives the same value on every platform and in every run: the
// gradients come from a fixed integer hash, not from the game's random stream.
namespace engine::Noise {

// Values in [0, 1]; 0.5 at every whole-number point, varying smoothly in between.
float Perlin(float x, float y);

} // namespace engine::Noise
