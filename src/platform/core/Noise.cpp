#include "platform/core/Noise.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine::Noise {

namespace {

std::uint32_t Hash(std::int32_t x, std::int32_t y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(y) * 0xd8163841u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

// One of eight unit gradients, dotted with the offset from the lattice point.
std::uint8_t GradientOf(std::int32_t ix, std::int32_t iy) { return static_cast<std::uint8_t>(Hash(ix, iy) & 7u); }

float Gradient(std::uint8_t g, float dx, float dy) {
    constexpr float d = 0.70710678f;
    static constexpr float gx[8] = {1, -1, 0, 0, d, -d, d, -d};
    static constexpr float gy[8] = {0, 0, 1, -1, d, d, -d, -d};
    return gx[g] * dx + gy[g] * dy;
}

float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

float Mix(float a, float b, float t) { return a + (b - a) * t; }

// Far from the origin the lattice index would overflow; the pattern simply repeats there.
// fmod is exact and leaves anything inside the period as it is: the call is spared there.
std::int32_t Lattice(float f) { return static_cast<std::int32_t>(std::fabs(f) < 65536.0f ? f : std::fmod(f, 65536.0f)); }

float Blend(const std::uint8_t (&g)[4], float dx, float dy) {
    const float u = Fade(dx), v = Fade(dy);
    const float bottom = Mix(Gradient(g[0], dx, dy), Gradient(g[1], dx - 1, dy), u);
    const float top = Mix(Gradient(g[2], dx, dy - 1), Gradient(g[3], dx - 1, dy - 1), u);
    // With unit gradients the raw value stays within +-sqrt(2)/2.
    const float n = 0.5f + Mix(bottom, top, v) * 0.70710678f;
    return n < 0 ? 0 : (n > 1 ? 1 : n);
}

void Corners(std::int32_t ix, std::int32_t iy, std::uint8_t (&g)[4]) {
    g[0] = GradientOf(ix, iy), g[1] = GradientOf(ix + 1, iy);
    g[2] = GradientOf(ix, iy + 1), g[3] = GradientOf(ix + 1, iy + 1);
}

} // namespace

float Perlin(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    const float fx = std::floor(x), fy = std::floor(y);
    std::uint8_t g[4];
    Corners(Lattice(fx), Lattice(fy), g);
    return Blend(g, x - fx, y - fy);
}

float PerlinRow::At(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    // Bit for bit: a row is the same row only when y is.
    if (!row_ || std::memcmp(&y_, &y, sizeof y) != 0) {
        row_ = true, cell_ = false;
        y_ = y, fy_ = std::floor(y), iy_ = Lattice(fy_);
    }
    const float fx = std::floor(x);
    const std::int32_t ix = Lattice(fx);
    if (!cell_ || ix != ix_) {
        cell_ = true, ix_ = ix;
        Corners(ix, iy_, g_);
    }
    return Blend(g_, x - fx, y - fy_);
}

} // namespace engine::Noise
