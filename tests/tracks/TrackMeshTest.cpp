#include "tracks/TrackMesh.h"

#include <gtest/gtest.h>

namespace Tolvex::Tracks {
namespace {

// The barrier fence is built with the shape-only box; cars must meet the very triangles the
// shaded box would give them.
TEST(TrackMeshTest, BoxShapeHasTheShadedBoxesCornersAndTriangles) {
    TrackMesh shaded, shape;
    shape.ReserveBoxes(2, false);
    const engine::Quaternion turned = glm::angleAxis(0.7f, glm::normalize(engine::Vector3(0.2f, 1, -0.1f)));
    for (TrackMesh* m : {&shaded, &shape}) {
        auto add = m == &shaded ? &TrackMesh::AddBox : &TrackMesh::AddBoxShape;
        (m->*add)({12.5f, 0.75f, -3}, turned, {0.6f, 1.5f, 4});
        (m->*add)({-1, 2, 40}, engine::Quaternion(1, 0, 0, 0), {2, 0.3f, 7.25f});
    }
    EXPECT_EQ(shape.positions, shaded.positions);
    EXPECT_EQ(shape.indices, shaded.indices);
    EXPECT_EQ(shaded.normals.size(), shaded.positions.size());
    EXPECT_TRUE(shape.normals.empty());
    EXPECT_TRUE(shape.uvs.empty());
}

} // namespace
} // namespace Tolvex::Tracks
