// The grids ray casts walk in place of Bullet's trees: they must find exactly what the trees find.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/physics/MeshRayGrid.h"
#include "platform/physics/RayGrid.h"
#include "platform/physics/StillMeshes.h"

using namespace engine;

namespace {

// Rolling ground of 40 x 40 quads over 200 m, walls standing on it, and two triangles far
// wider than everything else (a ground plane under it all).
CollisionMesh BumpyMesh() {
    CollisionMesh m;
    const int n = 40;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            const float px = 5.f * x - 100, pz = 5.f * z - 100;
            m.vertices.emplace_back(px, 2 * std::sin(px * 0.07f) + std::cos(pz * 0.05f), pz);
        }
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const auto a = static_cast<std::uint32_t>(z * (n + 1) + x), b = a + 1, c = a + n + 1, d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    for (int w = 0; w < 10; ++w) {
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        const float x = -90.f + 18.f * w;
        m.vertices.insert(m.vertices.end(), {{x, -5, -30}, {x, -5, 30}, {x + 3, 6, -30}, {x + 3, 6, 30}});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
    }
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {{-5000, -3, -5000}, {5000, -3, -5000}, {-5000, -3, 5000}, {5000, -3, 5000}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
    return m;
}

struct Hit {
    int triangle;
    float fraction;
    float nx, ny, nz;
    bool operator<(const Hit& o) const { return std::tie(triangle, fraction) < std::tie(o.triangle, o.fraction); }
    bool operator==(const Hit& o) const {
        return triangle == o.triangle && fraction == o.fraction && nx == o.nx && ny == o.ny && nz == o.nz;
    }
};

// Nearest hit, or every hit: the two ways the game's ray casts drive a triangle callback.
struct Collect final : btTriangleRaycastCallback {
    Collect(const btVector3& from, const btVector3& to, bool all) : btTriangleRaycastCallback(from, to), all(all) {}
    btScalar reportHit(const btVector3& n, btScalar fraction, int, int triangle) override {
        if (!all) hits.clear();
        hits.push_back({triangle, fraction, n.x(), n.y(), n.z()});
        return all ? m_hitFraction : fraction;
    }
    bool all;
    std::vector<Hit> hits;
};

} // namespace

TEST(RayGridTest, MeshGridFindsWhatBulletsMeshTreeFinds) {
    const CollisionMesh mesh = BumpyMesh();
    btTriangleIndexVertexArray arrays(mesh.triangleCount(), reinterpret_cast<int*>(const_cast<std::uint32_t*>(mesh.indices.data())),
                                      3 * sizeof(std::uint32_t), static_cast<int>(mesh.vertices.size()),
                                      const_cast<btScalar*>(&mesh.vertices[0].x), sizeof(Vector3));
    btBvhTriangleMeshShape tree(&arrays, true);
    const MeshRayGrid grid(mesh);

    std::mt19937 random(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    struct Kind {
        const char* name;
        float reach;  // how far from the middle rays start
        float length; // of the segment
        float tilt;   // largest vertical share of the direction; 1 points straight down
    };
    const Kind kinds[] = {
        {"wheel probe", 100, 1.5f, 1},        {"level sensor", 100, 30, 0.05f},  {"long diagonal", 300, 400, 0.6f},
        {"from far outside", 6000, 9000, 0.2f}, {"straight across", 100, 250, 0},
    };
    int hitsSeen = 0;
    for (const Kind& kind : kinds) {
        for (int i = 0; i < 400; ++i) {
            const btVector3 from(uniform(-kind.reach, kind.reach), uniform(-2, 4), uniform(-kind.reach, kind.reach));
            btVector3 dir = kind.tilt == 1 ? btVector3(uniform(-0.05f, 0.05f), -1, uniform(-0.05f, 0.05f))
                                           : btVector3(uniform(-1, 1), uniform(-kind.tilt, kind.tilt), uniform(-1, 1));
            if (kind.tilt == 0) dir = btVector3(i % 2 ? 1.f : 0.f, 0, i % 2 ? 0.f : 1.f) * (i % 4 < 2 ? 1.f : -1.f);
            const btVector3 to = from + dir.normalized() * kind.length;
            for (bool all : {false, true}) {
                Collect expected(from, to, all), actual(from, to, all);
                tree.performRaycast(&expected, from, to);
                grid.Raycast(from, to, actual.m_hitFraction, [&](const btVector3& n, btScalar f, int triangle) {
                    return actual.m_hitFraction = actual.reportHit(n, f, 0, triangle);
                });
                std::sort(expected.hits.begin(), expected.hits.end());
                std::sort(actual.hits.begin(), actual.hits.end());
                if (!all && !expected.hits.empty() && !actual.hits.empty()) {
                    // Two triangles at one distance (a shared edge): either may be the nearest.
                    EXPECT_EQ(expected.hits[0].fraction, actual.hits[0].fraction) << kind.name << " " << i;
                } else {
                    EXPECT_EQ(expected.hits, actual.hits) << kind.name << " " << i << (all ? " all" : " nearest");
                }
                hitsSeen += static_cast<int>(expected.hits.size());
            }
        }
    }
    EXPECT_GT(hitsSeen, 1000); // the rays do meet the mesh
}

// The meshes of a track on one grid find what walking them one by one finds: the same nearest
// distance, and on a tie between meshes the earlier mesh. A copy of one mesh makes ties.
TEST(RayGridTest, SharedGridOfMeshesFindsWhatEachMeshFinds) {
    const CollisionMesh whole = BumpyMesh();
    auto part = [&](int first, int count) {
        CollisionMesh m;
        m.vertices = whole.vertices;
        m.indices.assign(whole.indices.begin() + 3 * first, whole.indices.begin() + 3 * (first + count));
        return m;
    };
    const int ground = 40 * 40 * 2, walls = 20;
    const CollisionMesh pieces[] = {part(0, ground), part(ground, walls), part(ground + walls, 2), part(ground, walls)};
    std::vector<std::unique_ptr<MeshRayGrid>> grids;
    std::vector<const MeshRayGrid*> meshes;
    for (const CollisionMesh& m : pieces) {
        grids.push_back(std::make_unique<MeshRayGrid>(m));
        meshes.push_back(grids.back().get());
    }
    StillMeshes shared;
    shared.Build(meshes);

    std::mt19937 random(11);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    int hits = 0, copyTies = 0, clear = 0;
    for (int i = 0; i < 3000; ++i) {
        const bool probe = i % 2 == 0;
        // Every third long ray runs level above the ground, as a car's look-out does.
        const bool level = !probe && i % 3 == 0;
        const btVector3 from(uniform(-110, 110), level ? uniform(2.5f, 7) : uniform(-2, 4), uniform(-110, 110));
        const btVector3 dir = probe ? btVector3(uniform(-0.05f, 0.05f), -1, uniform(-0.05f, 0.05f))
                                    : btVector3(uniform(-1, 1), uniform(-0.1f, 0.1f), uniform(-1, 1));
        const btVector3 to = from + dir.normalized() * (probe ? 1.5f : level ? uniform(2, 20) : 60.f);
        const std::uint32_t mask = i % 5 == 0 ? 0xBu : 0xFu;
        float expected = 1;
        int expectedMesh = -1, expectedTriangle = -1;
        btVector3 expectedNormal;
        for (std::size_t m = 0; m < meshes.size(); ++m) {
            if (!((mask >> m) & 1u)) continue;
            meshes[m]->Raycast(from, to, expected, [&](const btVector3& n, btScalar f, int t) {
                expectedMesh = static_cast<int>(m);
                expectedTriangle = t;
                expectedNormal = n;
                return expected = f;
            });
        }
        // The nearest hit (fraction, mesh) a shared cast reports.
        auto nearestOf = [&](auto cast) {
            std::pair<float, int> hit{1.0f, -1};
            cast([&](unsigned m, const btVector3&, btScalar f, int) {
                hit.second = static_cast<int>(m);
                return hit.first = f;
            });
            return hit;
        };
        const auto [actual, actualMesh] = nearestOf([&](auto report) { shared.Raycast(from, to, 1, mask, report); });
        ASSERT_EQ(actual, expected) << "ray " << i;
        ASSERT_EQ(actualMesh, expectedMesh) << "ray " << i;
        // The level ray's short cut over clear cells finds the same.
        const auto [viaLevel, levelMesh] =
            nearestOf([&](auto report) { shared.RaycastLevel(from, to, 1, mask, report); });
        ASSERT_EQ(viaLevel, expected) << "ray " << i;
        ASSERT_EQ(levelMesh, expectedMesh) << "ray " << i;
        // A probe within one cell tests only the triangles whose shadow reaches the cell: on the
        // slanted quads' diagonals and the walls' feet it must still find the walk's hit.
        StillMeshes::Hit nearest{};
        const bool found = shared.Nearest(from, to, 1, mask, nearest);
        ASSERT_EQ(found, expectedMesh >= 0) << "ray " << i;
        if (found) {
            ASSERT_EQ(nearest.fraction, expected) << "ray " << i;
            ASSERT_EQ(static_cast<int>(nearest.mesh), expectedMesh) << "ray " << i;
            ASSERT_EQ(nearest.triangle, expectedTriangle) << "ray " << i;
            ASSERT_TRUE(nearest.normal == expectedNormal) << "ray " << i;
        }
        clear += shared.ClearOfCells(RaySegment(from, to), 1);
        hits += expectedMesh >= 0;
        copyTies += expectedMesh == 1 && (mask & 8u);
    }
    EXPECT_GT(hits, 1000);
    EXPECT_GT(copyTies, 20); // the walls' copy never wins over the walls themselves
    EXPECT_GT(clear, 100);
}

TEST(RayGridTest, WalkVisitsEachItemItsSegmentCrossesOnce) {
    std::mt19937 random(3);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    std::vector<RayGrid::Footprint> items;
    for (int i = 0; i < 300; ++i) {
        const float x = uniform(-500, 500), z = uniform(-500, 500);
        items.push_back({x, z, x + uniform(0, 40), z + uniform(0, 40)});
    }
    items.push_back({-1e5f, -1e5f, 1e5f, 1e5f}); // covers everything
    items.push_back({1, 1, 0, 0});              // empty: never visited
    RayGrid grid;
    grid.Build(items);

    for (int r = 0; r < 500; ++r) {
        // Some short rays start past every cell index a float can count (a cell's look-up then
        // saturates, as it does before the grid).
        const float far = r % 50 == 49 ? 1e11f : r % 50 == 48 ? -1e11f : 0.f;
        const float origin[3] = {far + uniform(-700, 700), 0, (r % 100 == 49 ? -far : 0.f) + uniform(-700, 700)};
        const float length = r % 3 == 0 || far != 0 ? 2.f : uniform(10, 1500);
        const float angle = uniform(0, 6.2831853f);
        const float delta[3] = {r % 7 == 0 ? 0.f : length * std::cos(angle), -1, r % 7 == 0 ? 0.f : length * std::sin(angle)};
        std::vector<int> visits(items.size(), 0);
        grid.Walk(origin, delta, 1, [&](std::uint32_t item) {
            ++visits[item];
            return 1.f;
        });
        for (std::size_t i = 0; i < items.size(); ++i) {
            const RayGrid::Footprint& f = items[i];
            // Does the segment's ground track meet the footprint (slab test in x and z)?
            float enter = 0, leave = 1;
            bool meets = f.x1 >= f.x0;
            const float lo[2] = {f.x0, f.z0}, hi[2] = {f.x1, f.z1}, o[2] = {origin[0], origin[2]}, d[2] = {delta[0], delta[2]};
            for (int a = 0; a < 2 && meets; ++a) {
                if (d[a] == 0) {
                    meets = o[a] >= lo[a] && o[a] <= hi[a];
                    continue;
                }
                const float t1 = std::min((lo[a] - o[a]) / d[a], (hi[a] - o[a]) / d[a]);
                const float t2 = std::max((lo[a] - o[a]) / d[a], (hi[a] - o[a]) / d[a]);
                enter = std::max(enter, t1);
                leave = std::min(leave, t2);
                meets = enter <= leave;
            }
            EXPECT_LE(visits[i], 1) << "ray " << r << " item " << i;
            if (meets) {
                EXPECT_EQ(visits[i], 1) << "ray " << r << " item " << i;
            }
        }
    }
}
