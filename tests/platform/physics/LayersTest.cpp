/*
 * Checks the layer table: names to indexes and back, which names may be set, which pairs collide,
 * and masks built from names. The table is shared by the whole process, so the fixture restores
 * the defaults before and after each test, and a name or pair set in one cannot reach the next.
 */
#include <gtest/gtest.h>

#include "platform/core/Layers.h"
#include "platform/core/Log.h"

using namespace engine;

namespace {

class LayersTest : public ::testing::Test {
protected:
    void SetUp() override { Layers::ResetToDefaults(); }
    void TearDown() override { Layers::ResetToDefaults(); }
};

TEST_F(LayersTest, BuiltInNamesAndLookups) {
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("IgnoreCollision"), Layers::IgnoreCollision);
    EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
    EXPECT_EQ(Layers::NameToLayer(""), -1);
    EXPECT_EQ(Layers::LayerToName(0), "Default");
    EXPECT_EQ(Layers::LayerToName(31), "");
    EXPECT_EQ(Layers::LayerToName(32), "");
    EXPECT_EQ(Layers::LayerToName(-1), "");
}

TEST_F(LayersTest, NamingRefusesBadIndexesTakenNamesAndBuiltIns) {
    LogCapture log;
    EXPECT_TRUE(Layers::SetLayerName(8, "Track"));
    EXPECT_EQ(Layers::NameToLayer("Track"), 8);
    EXPECT_FALSE(Layers::SetLayerName(9, "Track"));
    EXPECT_FALSE(Layers::SetLayerName(32, "Far"));
    EXPECT_FALSE(Layers::SetLayerName(Layers::IgnoreCollision, "Ghosts"));
    // One error for each refusal: the taken name, index 32 and the built-in layer. Naming layer 8
    // logs none.
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
}

TEST_F(LayersTest, IgnoreCollisionCollidesWithNothingAndTheMatrixIsSymmetric) {
    for (int l = 0; l < Layers::Count; ++l) {
        EXPECT_FALSE(Layers::Collides(Layers::IgnoreCollision, l));
        EXPECT_FALSE(Layers::Collides(l, Layers::IgnoreCollision));
    }
    EXPECT_TRUE(Layers::Collides(0, 5));
    Layers::SetCollision(3, 5, false);
    // Set as (3, 5) and read as (5, 3), so one call has to clear both halves of the matrix.
    EXPECT_FALSE(Layers::Collides(5, 3));
    EXPECT_EQ(Layers::CollisionMask(3) & (1u << 5), 0u);
    Layers::SetCollision(Layers::IgnoreCollision, 0, true); // refused
    EXPECT_FALSE(Layers::Collides(0, Layers::IgnoreCollision));
}

TEST_F(LayersTest, MasksByName) {
    Layers::SetLayerName(8, "Track");
    // Layer 0 gives bit 0 and layer 8 gives bit 8: 1 + 256 = 257.
    EXPECT_EQ(LayerMask::GetMask({"Default", "Track"}).value, 1u | (1u << 8));
    // An unknown name looks up as -1, which must add no bit to the mask.
    const LayerMask m = LayerMask::GetMask({"IgnoreCollision", "Missing"});
    EXPECT_TRUE(m.Contains(Layers::IgnoreCollision));
    EXPECT_FALSE(m.Contains(0));
    EXPECT_FALSE(m.Contains(40));
}

} // namespace
