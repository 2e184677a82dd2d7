// The index's box tests decide which objects a ray goes on to test exactly: the lane form must
// answer as the axis-by-axis loop does, or rays would find other hits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/physics/RayIndex.h"

using namespace engine;

namespace {

struct Case {
    btVector3 from, to, lo, hi;
    float limit;
};

bool Loop(const Case& c) {
    const btVector3 d = c.to - c.from;
    const float origin[3] = {c.from.x(), c.from.y(), c.from.z()}, delta[3] = {d.x(), d.y(), d.z()};
    float inverse[3];
    detail::InverseRun(delta, inverse);
    return detail::SegmentMeetsBox(origin, inverse, c.lo, c.hi, c.limit);
}

bool Lanes(const Case& c) { return detail::SegmentMeetsBox(detail::SlabAlong(c.from, c.to), c.lo, c.hi, c.limit); }

// A box corner whose fourth float holds something other than zero, as a broadphase box may.
btVector3 WithW(btVector3 v, float w) {
    v.setW(w);
    return v;
}

} // namespace

TEST(RayIndexTest, LaneBoxTestAnswersAsTheLoop) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const btVector3 lo(-1, -1, -1), hi(1, 1, 1);
    std::vector<Case> cases = {
        {{-5, 0, 0}, {5, 0, 0}, lo, hi, 1},           // straight through
        {{-5, 0, 0}, {5, 0, 0}, lo, hi, 0.4f},        // stops just short
        {{-5, 0, 0}, {5, 0, 0}, lo, hi, 0.4f + 1e-7f}, // stops on the face
        {{-5, 1, 0}, {5, 1, 0}, lo, hi, 1},           // grazes the top face, level
        {{-5, 1.0001f, 0}, {5, 1.0001f, 0}, lo, hi, 1}, // passes just above
        {{0, 0, 0}, {0, 0, 0}, lo, hi, 1},            // no length, inside
        {{3, 0, 0}, {3, 0, 0}, lo, hi, 1},            // no length, outside
        {{0, 0, 0}, {5, 5, 5}, lo, hi, 1},            // starts inside
        {{-5, -5, 0}, {5, 5, 0}, lo, hi, 1},          // across a corner
        {{-5, -3, 0}, {5, 3.1f, 0}, lo, hi, 1},       // beside the corner
        {{-0.f, 2, 0}, {-0.f, -2, 0}, {0, -1, -1}, hi, 1}, // down a face, negative zero run
        {{-5, 0, 0}, {5, 0, 0}, lo, hi, 0},
        {{-5, 0, 0}, {5, 0, 0}, lo, hi, -1},
        {{-5, 0, 0}, {5, 0, 0}, lo, hi, nan},
        {{-5, 0, 0}, {5, 0, 0}, lo, hi, inf},
        {{-5, 0, 0}, {5, 0, 0}, {nan, nan, nan}, {nan, nan, nan}, 1}, // a box of NaNs
        {{-5, 0, 0}, {5, 0, 0}, {-1, nan, -1}, hi, 1},
        {{nan, 0, 0}, {5, 0, 0}, lo, hi, 1},
        {{-5, 0, 0}, {5, 0, 0}, {-inf, -inf, -inf}, {inf, inf, inf}, 1},
        {{-5, 0, 0}, {5, 1e-40f, 0}, lo, hi, 1},      // a denormal run: an infinite inverse
        {{-5, 0, 0}, {5, 0, 0}, WithW(lo, nan), WithW(hi, -inf), 1},
        {{-5, 0, 0}, {5, 0, 0}, WithW(lo, 7), WithW(hi, -3), 1},
    };
    // Many near misses and touches: boxes and segments on a coarse lattice meet edge to edge.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> step(-8, 8);
    auto at = [&] { return 0.25f * static_cast<float>(step(rng)); };
    for (int i = 0; i < 20000; ++i) {
        btVector3 a(at(), at(), at()), b(at(), at(), at());
        const btVector3 l(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::min(a.z(), b.z()));
        const btVector3 h(std::max(a.x(), b.x()), std::max(a.y(), b.y()), std::max(a.z(), b.z()));
        cases.push_back({{at(), at(), at()}, {at(), at(), at()}, l, h, i % 3 == 0 ? 0.5f : 1.0f});
    }
    int met = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(Lanes(cases[i]), Loop(cases[i])) << "case " << i;
        met += Loop(cases[i]);
    }
    // The lattice gives both answers often.
    EXPECT_GT(met, 2000);
    EXPECT_LT(met, 18000);
}
