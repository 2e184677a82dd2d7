/*
 * Checks the pure gain calculations: how level falls with distance, and how volume, blend, side
 * and mute combine into a left and right gain. No mixer or clip is involved.
 */
#include <gtest/gtest.h>

#include "platform/audio/Spatial.h"

using namespace engine;

TEST(Spatial, DistanceAttenuation) {
    struct Case {
        AudioRolloffMode mode;
        float distance, expected;
    };
    const float min = 2.0f, max = 42.0f;
    // Logarithmic gain is min / distance, so 2 / 8 = 0.25, and it stays at 1 inside the minimum.
    // Linear gain falls from 1 at 2 to 0 at 42, so at 22 it is (42 - 22) / 40 = 0.5.
    const Case cases[] = {
        {AudioRolloffMode::Logarithmic, 0.0f, 1.0f},  {AudioRolloffMode::Logarithmic, 2.0f, 1.0f},
        {AudioRolloffMode::Logarithmic, 4.0f, 0.5f},  {AudioRolloffMode::Logarithmic, 8.0f, 0.25f},
        {AudioRolloffMode::Logarithmic, 84.0f, min / max}, // held beyond the maximum
        {AudioRolloffMode::Linear, 2.0f, 1.0f},       {AudioRolloffMode::Linear, 22.0f, 0.5f},
        {AudioRolloffMode::Linear, 42.0f, 0.0f},      {AudioRolloffMode::Linear, 100.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(DistanceAttenuation(c.mode, c.distance, min, max), c.expected) << c.distance;
    // Degenerate settings stay finite.
    EXPECT_FLOAT_EQ(DistanceAttenuation(AudioRolloffMode::Linear, 5.0f, 3.0f, 3.0f), 0.0f);
    EXPECT_GT(DistanceAttenuation(AudioRolloffMode::Logarithmic, 5.0f, 0.0f, -1.0f), 0.0f);
}

TEST(Spatial, BlendPlacesTheSourceBetweenFlatAndPositioned) {
    const ListenerPose listener{{0, 0, 0}, {1, 0, 0}};
    SpatialSettings s;
    s.volume = 0.5f;
    s.minDistance = 1.0f;
    const Vector3 farRight{4, 0, 0};

    s.spatialBlend = 0.0f; // flat: distance and side do not matter
    StereoGain g = SpatialGain(s, farRight, &listener);
    EXPECT_FLOAT_EQ(g.left, 0.5f);
    EXPECT_FLOAT_EQ(g.right, 0.5f);

    s.spatialBlend = 1.0f; // right of the listener, four minimum distances away
    g = SpatialGain(s, farRight, &listener);
    EXPECT_FLOAT_EQ(g.left, 0.0f);
    EXPECT_FLOAT_EQ(g.right, 0.5f * 0.25f);

    g = SpatialGain(s, Vector3(0, 0, 4), &listener); // straight ahead: both ears
    EXPECT_FLOAT_EQ(g.left, g.right);

    // Half of the gain ignores position and half follows it: left is 0.5 x (0.5 + 0) = 0.25, right
    // is 0.5 x (0.5 + 0.125) = 0.3125.
    s.spatialBlend = 0.5f;
    g = SpatialGain(s, farRight, &listener);
    EXPECT_FLOAT_EQ(g.left, 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(g.right, 0.5f * (0.5f + 0.5f * 0.25f));

    s.mute = true;
    EXPECT_FLOAT_EQ(SpatialGain(s, farRight, &listener).right, 0.0f);
    s.mute = false;
    // Without a listener the flat half is silent too, though it does not depend on position.
    EXPECT_FLOAT_EQ(SpatialGain(s, farRight, nullptr).right, 0.0f);
}
