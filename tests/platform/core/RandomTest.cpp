/*
 * Fixes the random generator's exact output, then the bounds and spread of what is drawn from it.
 * The generator is shared state, so the order of draws matters: one added or dropped draw shifts
 * the values that follow. The literal sequences guard that order, and a change to how a draw is
 * made shows up here first.
 */
#include "platform/core/Random.h"

#include <array>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

// The generator is global; every test starts from its own seed.
class RandomTest : public ::testing::Test {
protected:
    // Leaves a known state behind, so that no test passes on its position in the stream.
    void TearDown() override { Random::InitState(0); }
};

TEST_F(RandomTest, GeneratorMatchesTheReferenceAlgorithms) {
    // xoshiro128** from the state {1, 2, 3, 4}.
    Random::SetState({1, 2, 3, 4});
    // The first output is rotl(2 * 5, 7) * 9 = 1280 * 9 = 11520. The step then turns the second
    // word into 2 ^ (3 ^ 1) = 0, which makes the next output 0.
    const uint32_t expected[] = {11520, 0, 5927040, 70819200, 2031721883};
    for (uint32_t e : expected) EXPECT_EQ(Random::NextUInt(), e);

    // splitmix64 from 0 gives 0xE220A8397B1DCDAF, 0x6E789E6AA1B965F4.
    Random::InitState(0);
    // Each 64-bit result fills two state words, low half first.
    EXPECT_EQ(Random::GetState(), (Random::State{0x7B1DCDAF, 0xE220A839, 0xA1B965F4, 0x6E789E6A}));
}

TEST_F(RandomTest, SeedGivesTheSameStreamOnEveryPlatform) {
    Random::InitState(12345);
    EXPECT_EQ(Random::Seed(), 12345u);
    EXPECT_EQ(Random::NextUInt(), 2314518269u);
    EXPECT_EQ(Random::NextUInt(), 2498321016u);
    Random::InitState(12345);
    EXPECT_FLOAT_EQ(Random::value(), 0.53889075f);
    EXPECT_FLOAT_EQ(Random::value(), 0.5816857f);

    Random::InitState(2024);
    std::vector<int> draws;
    for (int i = 0; i < 10; ++i) draws.push_back(Random::Range(3, 10));
    EXPECT_EQ(draws, (std::vector<int>{3, 5, 8, 3, 8, 8, 8, 3, 9, 9}));
    Random::InitState(2024);
    EXPECT_EQ(Random::Range(-1000000, 1000000), -741021);

    Random::InitState(12346);
    EXPECT_NE(Random::NextUInt(), 2314518269u);
}

TEST_F(RandomTest, StateCanBeSavedAndRestored) {
    Random::InitState(7);
    Random::value();
    Random::State saved = Random::GetState();
    float a = Random::value(), b = Random::value();
    Random::SetState(saved);
    EXPECT_EQ(Random::value(), a);
    EXPECT_EQ(Random::value(), b);

    Random::SetState({0, 0, 0, 0}); // would stick at zero forever
    // A single draw of 0 is legitimate, so two are combined.
    EXPECT_NE(Random::NextUInt() | Random::NextUInt(), 0u);
}

TEST_F(RandomTest, DrawsStayInTheirBounds) {
    Random::InitState(99);
    std::array<int, 6> counts{};
    bool sawNearOne = false, sawNearZero = false;
    for (int i = 0; i < 60000; ++i) {
        float v = Random::value();
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
        sawNearOne |= v > 0.9999f;
        sawNearZero |= v < 0.0001f;

        float f = Random::Range(-2.5f, 7.f);
        ASSERT_GE(f, -2.5f);
        ASSERT_LE(f, 7.f);
        float reversed = Random::Range(5.f, 1.f);
        ASSERT_GE(reversed, 1.f);
        ASSERT_LE(reversed, 5.f);

        int k = Random::Range(0, 6);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 6);
        ++counts[k];

        // This span doesn't fit in an int, so the width has to be computed unsigned. The upper
        // bound stays exclusive.
        int wide = Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        ASSERT_LT(wide, std::numeric_limits<int>::max());
    }
    EXPECT_TRUE(sawNearOne && sawNearZero);
    // 60000 draws over 6 values average 10000 with a standard deviation near 91, so 400 leaves
    // ample room.
    for (int c : counts) EXPECT_NEAR(c, 10000, 400);

    EXPECT_EQ(Random::Range(4, 4), 4);
    // An empty or reversed int range gives its first bound, whereas reversed float bounds act as a
    // range.
    EXPECT_EQ(Random::Range(4, -9), 4);
    EXPECT_EQ(Random::Range(4, 5), 4);
    EXPECT_EQ(Random::Range(2.f, 2.f), 2.f);
}

TEST_F(RandomTest, PointsFillTheUnitBallAndDisc) {
    Random::InitState(5);
    int outerSphere = 0, outerCircle = 0;
    Vector3 sphereSum{0};
    for (int i = 0; i < 5000; ++i) {
        Vector3 p = Random::insideUnitSphere();
        ASSERT_LE(Vec::SqrMagnitude(p), 1.f);
        outerSphere += Vec::Magnitude(p) > 0.9f;
        sphereSum += p;
        Vector2 q = Random::insideUnitCircle();
        ASSERT_LE(q.x * q.x + q.y * q.y, 1.f);
        outerCircle += glm::length(q) > 0.9f;
    }
    // Uniform in volume: 27% of a ball lies beyond radius 0.9, 19% of a disc.
    EXPECT_NEAR(outerSphere / 5000.0, 0.271, 0.03);
    EXPECT_NEAR(outerCircle / 5000.0, 0.19, 0.03);
    EXPECT_LT(Vec::Magnitude(sphereSum / 5000.f), 0.05f);
}

} // namespace
} // namespace engine
