#pragma once
// The game's one random generator, shared by everything in a run. It is seeded once (the
// headless runner takes the seed from the command line), so a run can be repeated exactly.
// Generator and mappings are our own (xoshiro128** seeded through splitmix64) rather than the
// standard library's distributions, whose output differs between library implementations:
// the same seed gives the same numbers on every platform and build.
#include <array>
#include <cstdint>

#include "platform/core/Mathf.h"

namespace engine {

class Random {
public:
    // The generator's whole state, for saving and restoring a stream (never all zero).
    using State = std::array<uint32_t, 4>;

    static void InitState(uint64_t seed);
    static uint64_t Seed(); // the seed of the last InitState (a fixed default before any)

    static State GetState();
    static void SetState(const State& state); // an all-zero state is replaced by a seeded one

    static uint32_t NextUInt(); // 32 uniformly random bits

    static float value(); // uniform in [0, 1], both ends included
    static float Range(float min, float max); // uniform between the two, both ends included
    static int Range(int min, int maxExclusive); // min when maxExclusive <= min
    static Vector3 insideUnitSphere(); // uniform in the solid ball of radius 1
    static Vector2 insideUnitCircle(); // uniform in the disc of radius 1
};

} // namespace engine
