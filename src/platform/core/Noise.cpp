#include "platform/core/Noise.h"

#include <cmath>
#include <cstdint>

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
float Gradient(std::int32_t ix, std::int32_t iy, float dx, float dy) {
    constexpr float d = 0.70710678f;
    static constexpr float gx[8] = {1, -1, 0, 0, d, -d, d, -d};
    static constexpr float gy[8] = {0, 0, 1, -1, d, d, -d, -d};
    const std::uint32_t g = Hash(ix, iy) & 7u;
    return gx[g] * dx + gy[g] * dy;
}

float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

float Mix(float a, float b, float t) { return a + (b - a) * t; }

} // namespace

float Perlin(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    const float fx = std::floor(x), fy = std::floor(y);
    // Far from the origin the lattice index would overflow; the pattern simply repeats there.
    // fmod is exact and leaves anything inside the period as it is: the call is spared there.
    auto wrap = [](float f) { return std::fabs(f) < 65536.0f ? f : std::fmod(f, 65536.0f); };
    const auto ix = static_cast<std::int32_t>(wrap(fx));
    const auto iy = static_cast<std::int32_t>(wrap(fy));
    const float dx = x - fx, dy = y - fy;
    const float u = Fade(dx), v = Fade(dy);
    const float bottom = Mix(Gradient(ix, iy, dx, dy), Gradient(ix + 1, iy, dx - 1, dy), u);
    const float top = Mix(Gradient(ix, iy + 1, dx, dy - 1), Gradient(ix + 1, iy + 1, dx - 1, dy - 1), u);
    // With unit gradients the raw value stays within +-sqrt(2)/2.
    const float n = 0.5f + Mix(bottom, top, v) * 0.70710678f;
    return n < 0 ? 0 : (n > 1 ? 1 : n);
}

} // namespace engine::Noise
