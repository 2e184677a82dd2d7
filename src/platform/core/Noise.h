#pragma once
// Smooth two-dimensional gradient noise, for slow random drifts (an AI driver's line and
// throttle). The same point gives the same value on every platform and in every run: the
// gradients come from a fixed integer hash, not from the game's random stream.
#include <cstdint>

namespace engine::Noise {

// Values in [0, 1]; 0.5 at every whole-number point, varying smoothly in between.
float Perlin(float x, float y);

// Perlin(x, y) for a caller that walks one row (y) slowly along x, as a driver's wander does
// each physics step: the row's share and the current lattice cell's gradients are kept
// between calls. Gives Perlin's value bit for bit.
class PerlinRow {
public:
    float At(float x, float y);

private:
    float y_ = 0, fy_ = 0;
    std::int32_t iy_ = 0;
    bool row_ = false, cell_ = false;
    std::int32_t ix_ = 0;
    std::uint8_t g_[4] = {}; // gradients of the cell's corners: (ix, iy), (ix+1, iy), (ix, iy+1), (ix+1, iy+1)
};

} // namespace engine::Noise
