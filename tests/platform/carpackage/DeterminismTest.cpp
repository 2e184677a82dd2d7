// Same scene, same inputs, same seed: the same race, bit for bit. The golden value pins the
// trajectories themselves, so any change to the physics or the cars that moves a car by a single
// bit shows here; update it only for an intended change of behaviour.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "support/DrivingFixture.h"

using namespace engine;
using namespace testsupport;

namespace {

std::uint64_t Mix(std::uint64_t h, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) h = (h ^ ((bits >> (8 * i)) & 0xFFu)) * 1099511628211ull; // FNV-1a
    return h;
}

// Four cars side by side, close enough to bump, each on inputs drawn from the seeded random
// generator once a second; the hash covers every position twice a second for 60 s.
std::uint64_t RunRace(std::uint64_t seed) {
    Random::InitState(seed);
    DrivingFixture f;
    std::vector<CarController*> cars;
    for (std::size_t i = 0; i < StockCarKinds().size(); ++i)
        cars.push_back(&f.AddCar(StockCar(StockCarKinds()[i]), Vector3(3.0f * static_cast<float>(i), 0, 0)));
    std::uint64_t hash = 14695981039346656037ull;
    const int steps = 3000;
    for (int step = 0; step < steps; ++step) {
        if (step % 50 == 0)
            for (CarController* car : cars) {
                car->throttleInput = Random::Range(0.3f, 1.0f);
                car->steerInput = Random::Range(-0.4f, 0.4f);
                car->brakeInput = Random::value() < 0.1f ? 1.0f : 0.0f;
                car->handbrakeInput = Random::value() < 0.05f ? 1.0f : 0.0f;
            }
        f.Step();
        if (step % 25 == 24)
            for (CarController* car : cars) {
                const Vector3 p = car->transform().position();
                hash = Mix(Mix(Mix(hash, p.x), p.y), p.z);
            }
    }
    return hash;
}

TEST(Determinism, SameInputsAndSeedGiveBitIdenticalPositionsAfter60Seconds) {
    const std::uint64_t first = RunRace(1234);
    EXPECT_EQ(first, RunRace(1234));
    EXPECT_NE(first, RunRace(4321));
    EXPECT_EQ(first, 0xcff778d233a41c8eull) << std::hex << first;
}

} // namespace
