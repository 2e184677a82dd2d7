#include "platform/core/Random.h"

#include <algorithm>

namespace engine {

namespace {

constexpr uint64_t kDefaultSeed = 0;

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

Random::State StateFromSeed(uint64_t seed) {
    uint64_t x = seed;
    uint64_t a = SplitMix64(x);
    uint64_t b = SplitMix64(x);
    // splitmix64 never yields two zero words in a row, so the state is never all zero.
    return {static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b),
            static_cast<uint32_t>(b >> 32)};
}

struct Generator {
    uint64_t seed = kDefaultSeed;
    Random::State s = StateFromSeed(kDefaultSeed);
};

Generator& TheGenerator() {
    static Generator generator;
    return generator;
}

} // namespace

void Random::InitState(uint64_t seed) {
    Generator& g = TheGenerator();
    g.seed = seed;
    g.s = StateFromSeed(seed);
}

uint64_t Random::Seed() { return TheGenerator().seed; }

Random::State Random::GetState() { return TheGenerator().s; }

void Random::SetState(const State& state) {
    // xoshiro stays at zero forever from an all-zero state.
    bool allZero = std::all_of(state.begin(), state.end(), [](uint32_t w) { return w == 0; });
    TheGenerator().s = allZero ? StateFromSeed(kDefaultSeed) : state;
}

uint32_t Random::NextUInt() {
    State& s = TheGenerator().s;
    const uint32_t result = Rotl(s[1] * 5, 7) * 9;
    const uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

float Random::value() {
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 makes 1 reachable.
    return static_cast<float>(NextUInt() >> 8) / 16777215.f;
}

float Random::Range(float min, float max) {
    float t = value();
    float r = min + (max - min) * t;
    // The product can round a hair past either end.
    return std::clamp(r, std::min(min, max), std::max(min, max));
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const uint32_t bound = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - min);
    // Multiply-and-reject: unbiased for every bound, and usually one draw.
    uint64_t m = static_cast<uint64_t>(NextUInt()) * bound;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < bound) {
        const uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            m = static_cast<uint64_t>(NextUInt()) * bound;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(m >> 32));
}

Vector3 Random::insideUnitSphere() {
    // Rejection from the cube: uniform, and plain IEEE arithmetic gives the same points everywhere.
    for (;;) {
        Vector3 p{value() * 2.f - 1.f, value() * 2.f - 1.f, value() * 2.f - 1.f};
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.f) return p;
    }
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        Vector2 p{value() * 2.f - 1.f, value() * 2.f - 1.f};
        if (p.x * p.x + p.y * p.y <= 1.f) return p;
    }
}

} // namespace engine
