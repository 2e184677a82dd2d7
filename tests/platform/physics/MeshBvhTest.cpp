/*
 * Holds the mesh shape's own tree build and its triangle walks to Bullet's results, bit for bit.
 * Generated meshes are read in place by Bullet through InterfaceOf, and the first test compares
 * whole trees built from them. The second compares the direct walk with Bullet's
 * processAllTriangles, and the third compares the walk from kept leaves with the direct walk, so
 * it leans on the second. Triangles are matched by their place in the list, so a change of order
 * fails as surely as a missing triangle.
 */
#include "platform/physics/MeshBvh.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

// Each triangle gets three vertices of its own, so none are shared and the indices simply count
// up. Centres spread only a tenth as far in y as in x and z. C++ leaves the order of the draws
// within one argument list open, so a seed may give another mesh with another compiler; the tests
// hold because they only compare two results on the same mesh.
CollisionMesh RandomSoup(int triangles, unsigned seed, float spread, float size) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> at(-spread, spread), by(-size, size);
    CollisionMesh m;
    for (int t = 0; t < triangles; ++t) {
        const Vector3 c(at(rng), at(rng) * 0.1f, at(rng));
        for (int j = 0; j < 3; ++j) {
            m.vertices.push_back(c + Vector3(by(rng), by(rng), by(rng)));
            m.indices.push_back(static_cast<std::uint32_t>(m.vertices.size() - 1));
        }
    }
    return m;
}

// A banked closed road of quads, and axis-aligned boxes along it: flat and zero-thickness
// triangles, many equal centres, like the circuits the game builds.
CollisionMesh RoadAndBoxes(int segments) {
    CollisionMesh m;
    auto vertex = [&](Vector3 v) {
        m.vertices.push_back(v);
        return static_cast<std::uint32_t>(m.vertices.size() - 1);
    };
    for (int k = 0; k < segments; ++k) {
        const float a0 = 6.2831853f * k / segments, a1 = 6.2831853f * (k + 1) / segments;
        // Each segment has its own four corners instead of sharing its neighbour's. The outer edge
        // is 12 further out and half a unit higher, and the height rises and falls three times
        // round the ring. With 1200 segments the inner edge advances 2 * pi * 300 / 1200, about
        // 1.57, per quad.
        const std::uint32_t p0 = vertex({300 * std::cos(a0), 2 * std::sin(3 * a0), 300 * std::sin(a0)});
        const std::uint32_t p1 = vertex({312 * std::cos(a0), 2 * std::sin(3 * a0) + 0.5f, 312 * std::sin(a0)});
        const std::uint32_t p2 = vertex({312 * std::cos(a1), 2 * std::sin(3 * a1) + 0.5f, 312 * std::sin(a1)});
        const std::uint32_t p3 = vertex({300 * std::cos(a1), 2 * std::sin(3 * a1), 300 * std::sin(a1)});
        m.indices.insert(m.indices.end(), {p0, p1, p2, p0, p2, p3});
        if (k % 4 == 0) {
            const Vector3 c(320 * std::cos(a0), 0.5f, 320 * std::sin(a0));
            const std::uint32_t b0 = vertex(c + Vector3(-1, -0.5f, -0.2f)), b1 = vertex(c + Vector3(1, -0.5f, -0.2f));
            const std::uint32_t b2 = vertex(c + Vector3(1, 0.5f, -0.2f)), b3 = vertex(c + Vector3(-1, 0.5f, -0.2f));
            // The four corners share one z, so these triangles have no thickness along it. All
            // four also have the same bounds, and the first and third are the same triangle, which
            // leaves the build with equal centres to order.
            m.indices.insert(m.indices.end(), {b0, b1, b2, b0, b2, b3, b0, b1, b2, b3, b2, b1});
        }
    }
    return m;
}

// Bullet's view of the mesh's arrays, read in place.
std::unique_ptr<btTriangleIndexVertexArray> InterfaceOf(const CollisionMesh& mesh) {
    // The result points into the mesh's vectors, so the mesh must outlive it and must not grow
    // meanwhile. The casts only satisfy Bullet's non-const parameters. Taking the address of the
    // first vertex needs a mesh that isn't empty.
    return std::make_unique<btTriangleIndexVertexArray>(
        mesh.triangleCount(), reinterpret_cast<int*>(const_cast<std::uint32_t*>(mesh.indices.data())),
        static_cast<int>(3 * sizeof(std::uint32_t)), static_cast<int>(mesh.vertices.size()),
        const_cast<btScalar*>(&mesh.vertices[0].x), static_cast<int>(sizeof(Vector3)));
}

// Node for node and header for header what Bullet builds from the same mesh.
void ExpectSameTreeAsBullet(const CollisionMesh& mesh, const std::string& what) {
    // A failed ASSERT leaves this helper only; the calling test goes on to its next mesh.
    ASSERT_EQ(mesh.Validate(), "") << what;
    const auto theirs = InterfaceOf(mesh), mine = InterfaceOf(mesh);
    // The two flags ask for quantized bounds and for the tree to be built at once.
    btBvhTriangleMeshShape bullet(theirs.get(), true, true);
    MeshTreeShape ours(mine.get(), mesh);
    // Only x, y and z count, since the fourth float is padding. Comparing bytes also tells -0 from
    // +0, which == would not.
    EXPECT_EQ(std::memcmp(&bullet.getLocalAabbMin(), &ours.getLocalAabbMin(), 3 * sizeof(btScalar)), 0) << what;
    EXPECT_EQ(std::memcmp(&bullet.getLocalAabbMax(), &ours.getLocalAabbMax(), 3 * sizeof(btScalar)), 0) << what;
    btOptimizedBvh& a = *bullet.getOptimizedBvh();
    btOptimizedBvh& b = *ours.getOptimizedBvh();

    ASSERT_EQ(a.getQuantizedNodeArray().size(), b.getQuantizedNodeArray().size()) << what;
    for (int i = 0; i < a.getQuantizedNodeArray().size(); ++i)
        ASSERT_EQ(std::memcmp(&a.getQuantizedNodeArray()[i], &b.getQuantizedNodeArray()[i], sizeof(btQuantizedBvhNode)), 0)
            << what << ": node " << i;
    // Headers are compared field by field because Bullet's struct ends in padding that need not
    // agree; the nodes above have none and can be compared whole.
    ASSERT_EQ(a.getSubtreeInfoArray().size(), b.getSubtreeInfoArray().size()) << what;
    for (int i = 0; i < a.getSubtreeInfoArray().size(); ++i) {
        const btBvhSubtreeInfo& x = a.getSubtreeInfoArray()[i];
        const btBvhSubtreeInfo& y = b.getSubtreeInfoArray()[i];
        EXPECT_EQ(x.m_rootNodeIndex, y.m_rootNodeIndex) << what << ": subtree " << i;
        EXPECT_EQ(x.m_subtreeSize, y.m_subtreeSize) << what << ": subtree " << i;
        EXPECT_EQ(std::memcmp(x.m_quantizedAabbMin, y.m_quantizedAabbMin, sizeof x.m_quantizedAabbMin), 0) << what;
        EXPECT_EQ(std::memcmp(x.m_quantizedAabbMax, y.m_quantizedAabbMax, sizeof x.m_quantizedAabbMax), 0) << what;
    }
    EXPECT_TRUE(a.isQuantized() && b.isQuantized()) << what;

    // And the shape answers queries from it: a ray down onto the first triangle hits.
    const Vector3& v = mesh.vertices[mesh.indices[0]];
    // Bullet calls this for triangles whose leaf bounds the ray meets, before any exact test, so a
    // count above zero shows that the tree led there, not that a triangle was pierced.
    struct Count : btTriangleCallback {
        int hits = 0;
        void processTriangle(btVector3*, int, int) override { ++hits; }
    } count;
    ours.performRaycast(&count, btVector3(v.x, v.y + 50, v.z), btVector3(v.x, v.y - 50, v.z));
    EXPECT_GT(count.hits, 0) << what;
}

TEST(MeshBvhTest, BuildsTheTreeBulletBuilds) {
    ExpectSameTreeAsBullet(RandomSoup(1, 1, 10, 1), "one triangle");
    ExpectSameTreeAsBullet(RandomSoup(2, 2, 10, 1), "two triangles");
    ExpectSameTreeAsBullet(RandomSoup(3000, 3, 500, 3), "a spread-out soup");
    ExpectSameTreeAsBullet(RandomSoup(2000, 4, 2, 0.001f), "tiny crowded triangles");
    ExpectSameTreeAsBullet(RoadAndBoxes(1200), "a banked road with boxes");

    CollisionMesh repeated = RandomSoup(1, 5, 10, 1);
    // With the first one this makes 301 equal triangles, so no split by centre can separate them
    // and the build must still end with Bullet's tree.
    for (int i = 0; i < 300; ++i) repeated.indices.insert(repeated.indices.end(), {0, 1, 2});
    ExpectSameTreeAsBullet(repeated, "one triangle many times");

    // Signed zeros on the box's faces, and a vertex no triangle uses (outside the box).
    CollisionMesh zeros;
    // Every used corner has a zero y of one sign or the other, so the sign in the bounds depends
    // on how the minimum and maximum treat equal values. Counting the last vertex would stretch
    // the bounds to 900.
    zeros.vertices = {{-0.f, 0.f, -0.f}, {0.f, -0.f, 3.f}, {2.f, -0.f, 0.f}, {0.f, 0.f, 0.f}, {900.f, 900.f, 900.f}};
    zeros.indices = {0, 1, 2, 3, 2, 1};
    ExpectSameTreeAsBullet(zeros, "signed zeros and a vertex left out");
}

// The direct walk must hand over exactly what Bullet's walk of the same tree hands over: the
// room finder relies on seeing every triangle near its box.
TEST(MeshBvhTest, DirectWalkSeesWhatBulletsWalkSees) {
    struct Seen {
        int index;
        btVector3 corners[3];
    };
    struct Gather : btTriangleCallback {
        std::vector<Seen> seen;
        // The corners are copied because the array passed in belongs to the walk and is valid only
        // during the call.
        void processTriangle(btVector3* t, int, int index) override { seen.push_back({index, {t[0], t[1], t[2]}}); }
    };
    for (const CollisionMesh& mesh : {RoadAndBoxes(600), RandomSoup(2000, 7, 100, 2)}) {
        // Declared before the shape, which reads through it, so that it is destroyed after it.
        const auto interface = InterfaceOf(mesh);
        const MeshTreeShape shape(interface.get(), mesh);
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> at(-330, 330), size(0, 6);
        std::uniform_int_distribution<std::size_t> vertex(0, mesh.vertices.size() - 1);
        int nonEmpty = 0;
        for (int q = 0; q < 400; ++q) {
            // Half the queries around a corner of the mesh, half anywhere.
            const Vector3& v = mesh.vertices[vertex(rng)];
            // Odd queries start up to 6 below a corner on each axis but need not reach it: an
            // offset of 5 with a size of 2 ends 3 short. Even ones start anywhere within 330 in x
            // and z and 6.6 in y, so many find nothing.
            const btVector3 lo = q % 2 ? btVector3(v.x, v.y, v.z) - btVector3(size(rng), size(rng), size(rng))
                                       : btVector3(at(rng), at(rng) * 0.02f, at(rng));
            const btVector3 hi = lo + btVector3(size(rng), size(rng), size(rng));
            Gather bullet;
            shape.processAllTriangles(&bullet, lo, hi);
            std::vector<Seen> direct;
            shape.ForTrianglesNear(lo, hi, [&](btVector3* t, int index) {
                direct.push_back({index, {t[0], t[1], t[2]}});
                return true;
            });
            // Equal sizes must be established first, since the loop indexes both lists.
            ASSERT_EQ(direct.size(), bullet.seen.size()) << "query " << q;
            for (std::size_t k = 0; k < direct.size(); ++k) {
                EXPECT_EQ(direct[k].index, bullet.seen[k].index);
                EXPECT_EQ(std::memcmp(direct[k].corners, bullet.seen[k].corners, sizeof direct[k].corners), 0);
            }
            nonEmpty += !direct.empty();
            // Stopping after the first triangle sees that one only.
            int calls = 0;
            // The first call makes calls 1, and 1 < 1 is false, so the walk is told to stop at
            // once.
            shape.ForTrianglesNear(lo, hi, [&](btVector3*, int) { return ++calls < 1; });
            EXPECT_EQ(calls, direct.empty() ? 0 : 1);
        }
        EXPECT_GT(nonEmpty, 50); // the queries do reach the triangles
    }
}

// Leaves kept from a walk of a grown box must give each later query inside it what a whole
// walk gives: the same triangles, corners and order, for a box drifting along the mesh with
// jumps that force a new walk, and boxes beyond the mesh's edge.
TEST(MeshBvhTest, KeptLeavesGiveWhatTheWalkGives) {
    struct Seen {
        int index;
        btVector3 corners[3];
    };
    for (const CollisionMesh& mesh : {RoadAndBoxes(600), RandomSoup(2000, 8, 100, 2)}) {
        const auto interface = InterfaceOf(mesh);
        const MeshTreeShape shape(interface.get(), mesh);
        std::mt19937 rng(12);
        std::uniform_real_distribution<float> drift(-0.4f, 0.4f), size(0.5f, 5), far(-400, 400);
        std::uniform_int_distribution<std::size_t> vertex(0, mesh.vertices.size() - 1);
        for (const btScalar grow : {btScalar(0), btScalar(0.3), btScalar(2)}) {
            // Starts empty for each margin, then carries over from query to query, jumps included.
            MeshTreeShape::NearLeaves kept;
            btVector3 centre(0, 0, 0);
            int found = 0, reused = 0;
            for (int q = 0; q < 600; ++q) {
                // Every 50th query jumps: 0, 100, 200 and so on to anywhere within 400 on each
                // axis, 50, 150 and so on to a corner of the mesh. The rest drift by at most 0.4
                // in x and z and 0.08 in y.
                if (q % 50 == 0) {
                    const Vector3& v = mesh.vertices[vertex(rng)];
                    centre = q % 100 ? btVector3(v.x, v.y, v.z) : btVector3(far(rng), far(rng), far(rng));
                } else {
                    centre += btVector3(drift(rng), drift(rng) * 0.2f, drift(rng));
                }
                // The size is drawn anew for each query, so a box can outgrow the kept one even
                // when its centre hardly moves.
                const btVector3 half(size(rng), size(rng) * 0.3f, size(rng));
                const btVector3 lo = centre - half, hi = centre + half;
                std::vector<Seen> walked, fromKept;
                shape.ForTrianglesNear(lo, hi, [&](btVector3* t, int index) {
                    walked.push_back({index, {t[0], t[1], t[2]}});
                    return true;
                });
                // The next call may replace the kept leaves, so their state is copied first; a
                // query counts as reuse when box and nodes both come out unchanged.
                const MeshTreeShape::NearLeaves before = kept;
                shape.ForTrianglesNear(lo, hi, grow, kept, [&](btVector3* t, int index) {
                    fromKept.push_back({index, {t[0], t[1], t[2]}});
                    return true;
                });
                reused += std::memcmp(before.lo, kept.lo, sizeof kept.lo) == 0 &&
                          std::memcmp(before.hi, kept.hi, sizeof kept.hi) == 0 && before.nodes == kept.nodes;
                ASSERT_EQ(fromKept.size(), walked.size()) << "grow " << grow << " query " << q;
                for (std::size_t k = 0; k < walked.size(); ++k) {
                    EXPECT_EQ(fromKept[k].index, walked[k].index);
                    EXPECT_EQ(std::memcmp(fromKept[k].corners, walked[k].corners, sizeof walked[k].corners), 0);
                }
                found += static_cast<int>(walked.size());
            }
            EXPECT_GT(found, 200); // the boxes do press on the triangles
            // Only the margin of 2 must show reuse, in more than 150 of 600 queries. With smaller
            // margins the changing sizes can force new walks often, and only the results are
            // checked.
            if (grow > 1) {
                EXPECT_GT(reused, 150) << "the kept leaves serve the drifting box";
            }
        }
    }
}

} // namespace
} // namespace engine
