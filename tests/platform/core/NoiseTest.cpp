#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Noise.h"

using engine::Noise::Perlin;

// Values stay in [0, 1], sit at 0.5 on the lattice, move smoothly, and actually spread over
// most of the range (the drivers' wander depends on all three).
TEST(Noise, PerlinRangeLatticeAndSmoothness) {
    float lo = 1, hi = 0, steepest = 0;
    for (int i = 0; i < 400; ++i)
        for (int j = 0; j < 40; ++j) {
            const float x = i * 0.0625f - 3, y = j * 2.5f + 0.3f;
            const float v = Perlin(x, y);
            ASSERT_GE(v, 0);
            ASSERT_LE(v, 1);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            steepest = std::max(steepest, std::fabs(Perlin(x + 0.001f, y) - v) / 0.001f);
        }
    EXPECT_LT(lo, 0.2f);
    EXPECT_GT(hi, 0.8f);
    EXPECT_LT(steepest, 3.0f) << "no jumps between neighbouring samples";
    for (int k = -3; k <= 3; ++k) EXPECT_FLOAT_EQ(Perlin(static_cast<float>(k), 17), 0.5f);
    EXPECT_EQ(Perlin(12.34f, 56.78f), Perlin(12.34f, 56.78f));
    EXPECT_EQ(Perlin(NAN, 1), 0.5f);
    const float far = Perlin(1e9f, 3.5f);
    EXPECT_TRUE(far >= 0 && far <= 1);
}

// The row walker keeps cell and row between calls; it must still give Perlin's bits when the
// cell changes, when the row changes under it, far out where the lattice wraps, and for
// values that are not numbers.
TEST(Noise, PerlinRowMatchesPerlinBitForBit) {
    engine::Noise::PerlinRow row;
    const float rows[] = {17.25f, -3.5f, 0.0f, -0.0f, 70000.5f, 17.25f};
    for (const float y : rows)
        for (int i = -300; i <= 300; ++i) {
            const float x = i * 0.037f;
            for (const float at : {x, x + 65536.0f * 3, -x * 1e5f}) {
                const float a = row.At(at, y), b = Perlin(at, y);
                ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "x " << at << " y " << y;
            }
        }
    EXPECT_EQ(row.At(NAN, 1), 0.5f);
    EXPECT_EQ(row.At(1.5f, INFINITY), 0.5f);
    const float after = row.At(1.5f, 2.25f);
    EXPECT_EQ(after, Perlin(1.5f, 2.25f));
}
