#include "tracks/SampleIndex.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

namespace Tolvex::Tracks {
namespace {

// The ground and the placements were built with std::hypot; the inlined length must give the
// very same floats, or every circuit's land and trackside would move by a rounding.
TEST(SampleIndexTest, PlanarDistanceIsStdHypot) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> near(-300.f, 300.f), far(-40000.f, 40000.f), tiny(-1e-3f, 1e-3f);
    for (int i = 0; i < 200000; ++i) {
        const float x = i % 3 == 0 ? near(rng) : i % 3 == 1 ? far(rng) : tiny(rng);
        const float z = i % 2 == 0 ? near(rng) : far(rng);
        ASSERT_EQ(PlanarDistance(x, z), std::hypot(x, z)) << x << ", " << z;
    }
    EXPECT_EQ(PlanarDistance(0.f, -0.f), 0.f);
    EXPECT_EQ(PlanarDistance(3.f, 4.f), 5.f);
}

} // namespace
} // namespace Tolvex::Tracks
