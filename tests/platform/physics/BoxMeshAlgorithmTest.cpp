// The box-against-mesh pass stands in for Bullet's concave pass over a mesh with our tree. Two
// collision worlds see the same boxes tumble over a rough road into a wall, one with Bullet's
// concave pass (each triangle through the box-against-triangle pass) and one with ours: their
// manifolds must stay identical, bit for bit and in the same order, with the box first and the
// mesh first, alone and as parts of a body.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <LinearMath/btAabbUtil2.h>

#include "platform/physics/BoxMeshAlgorithm.h"
#include "platform/physics/BoxTriangleAlgorithm.h"
#include "platform/physics/MeshBvh.h"

namespace engine {
namespace {

// A grid of rough ground rising into a wall along x = 8.
CollisionMesh RoughGround() {
    CollisionMesh m;
    const int n = 16;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const float x = -8 + i, z = -8 + j;
            const float y = i == n ? 3.0f : 0.2f * std::sin(1.3f * x) * std::cos(0.9f * z);
            m.vertices.push_back({i == n ? 7.9f : x, y, z});
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const std::uint32_t a = i * (n + 1) + j, b = a + n + 1;
            m.indices.insert(m.indices.end(), {a, a + 1, b, b, a + 1, b + 1});
        }
    return m;
}

struct World {
    World(bool ours, const btTransform& groundPose) {
        dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, &boxTriangle);
        dispatcher.registerCollisionCreateFunc(TRIANGLE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &triangleBox);
        if (ours) {
            dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE, &boxMesh);
            dispatcher.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &meshBox);
        }
        for (int k = 0; k < 2; ++k) {
            parts[k].addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.1f, 0)), &lower);
            parts[k].addChildShape(btTransform(btQuaternion(btVector3(0, 0, 1), 0.2f), btVector3(0, 0.6f, -0.3f)), &upper);
        }
        // Bodies made before the mesh come first in their pairs, those made after second.
        Add(0, &parts[0]);
        Add(1, &lower);
        ground.setCollisionShape(&shape);
        ground.setWorldTransform(groundPose);
        world.addCollisionObject(&ground);
        Add(2, &parts[1]);
        Add(3, &upper);
    }
    void Add(int k, btCollisionShape* s) {
        bodies[k].setCollisionShape(s);
        world.addCollisionObject(&bodies[k]);
    }

    CollisionMesh mesh = RoughGround();
    btTriangleIndexVertexArray triangles{mesh.triangleCount(), reinterpret_cast<int*>(mesh.indices.data()),
                                         3 * sizeof(std::uint32_t), static_cast<int>(mesh.vertices.size()),
                                         &mesh.vertices[0].x, sizeof(Vector3)};
    MeshTreeShape shape{&triangles, mesh};
    btDefaultCollisionConfiguration config;
    btCollisionAlgorithmCreateFunc* gjk = config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE);
    BoxTriangleAlgorithm::CreateFunc boxTriangle{gjk, false};
    BoxTriangleAlgorithm::CreateFunc triangleBox{
        config.getCollisionAlgorithmCreateFunc(TRIANGLE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE), true};
    BoxMeshAlgorithm::CreateFunc boxMesh{
        config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE), gjk, false};
    BoxMeshAlgorithm::CreateFunc meshBox{
        config.getCollisionAlgorithmCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE), gjk, true};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    btBoxShape lower{btVector3(0.9f, 0.4f, 2.1f)}, upper{btVector3(0.7f, 0.3f, 1.0f)};
    btCompoundShape parts[2] = {btCompoundShape(false), btCompoundShape(false)};
    btCollisionObject ground, bodies[4];
};

// Body k at step s: sliding across the ground, rocking and turning, dipping into it and
// running into the wall.
btTransform Pose(int k, int s) {
    const float t = 0.015f * static_cast<float>(s) + 1.7f * static_cast<float>(k);
    const btQuaternion turn(btVector3(0, 1, 0), 0.8f * t + static_cast<float>(k));
    const btQuaternion rock(btVector3(1, 0, 0.3f * static_cast<float>(k)).normalized(), 0.4f * std::sin(2.3f * t));
    return btTransform(turn * rock, btVector3(7.5f * std::sin(0.9f * t), 0.35f + 0.3f * std::sin(3.7f * t),
                                              5 * std::cos(1.3f * t)));
}

} // namespace

// The ground at the origin, as tracks stand, and off it and turned, where the pass must move the
// triangles into the world as Bullet does.
class BoxMeshAlgorithmTest : public ::testing::TestWithParam<btTransform> {};

TEST_P(BoxMeshAlgorithmTest, LeavesTheManifoldsOfBulletsConcavePass) {
    World bullet(false, GetParam()), ours(true, GetParam());
    int touching[4] = {0, 0, 0, 0}; // steps each body touched the ground
    for (int s = 0; s < 500; ++s) {
        for (World* w : {&bullet, &ours}) {
            for (int k = 0; k < 4; ++k) w->bodies[k].setWorldTransform(Pose(k, s));
            w->world.performDiscreteCollisionDetection();
        }
        ASSERT_EQ(bullet.dispatcher.getNumManifolds(), ours.dispatcher.getNumManifolds()) << "step " << s;
        for (int i = 0; i < bullet.dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* a = bullet.dispatcher.getManifoldByIndexInternal(i);
            const btPersistentManifold* b = ours.dispatcher.getManifoldByIndexInternal(i);
            auto which = [](const World& w, const btCollisionObject* o) {
                return o == &w.ground ? -1 : static_cast<int>(static_cast<const btCollisionObject*>(o) - w.bodies);
            };
            ASSERT_EQ(which(bullet, a->getBody0()), which(ours, b->getBody0())) << "step " << s;
            ASSERT_EQ(which(bullet, a->getBody1()), which(ours, b->getBody1())) << "step " << s;
            ASSERT_EQ(a->getNumContacts(), b->getNumContacts()) << "step " << s << " manifold " << i;
            const int body = which(bullet, a->getBody0()) + which(bullet, a->getBody1()) + 1;
            if (a->getNumContacts() > 0 && (a->getBody0() == &bullet.ground || a->getBody1() == &bullet.ground))
                ++touching[body];
            for (int j = 0; j < a->getNumContacts(); ++j) {
                const btManifoldPoint &p = a->getContactPoint(j), &q = b->getContactPoint(j);
                EXPECT_EQ(std::memcmp(&p.m_positionWorldOnA, &q.m_positionWorldOnA, sizeof(btVector3)), 0) << s;
                EXPECT_EQ(std::memcmp(&p.m_positionWorldOnB, &q.m_positionWorldOnB, sizeof(btVector3)), 0) << s;
                EXPECT_EQ(std::memcmp(&p.m_normalWorldOnB, &q.m_normalWorldOnB, sizeof(btVector3)), 0) << s;
                EXPECT_EQ(std::memcmp(&p.m_distance1, &q.m_distance1, sizeof(float)), 0) << s;
                EXPECT_EQ(p.m_lifeTime, q.m_lifeTime) << s;
                EXPECT_EQ(p.m_partId0, q.m_partId0) << s;
                EXPECT_EQ(p.m_partId1, q.m_partId1) << s;
                EXPECT_EQ(p.m_index0, q.m_index0) << s;
                EXPECT_EQ(p.m_index1, q.m_index1) << s;
            }
            if (HasFailure()) return;
        }
    }
    // Every pairing was pressed against the mesh.
    for (int k = 0; k < 4; ++k) EXPECT_GT(touching[k], 50) << "body " << k;
}

// Bullet's concave pass hands a triangle to the box-triangle pass exactly when the plane check
// keeps it: boxes turned every way, hovering about the contact reach over the rough ground.
TEST(BoxMeshAlgorithmTest, PlaneCheckKeepsTheTrianglesBulletsPassKeeps) {
    struct Recorder final : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override {
            handed.push_back(body1->m_index);
            return gjk->CreateCollisionAlgorithm(ci, body0, body1);
        }
        btCollisionAlgorithmCreateFunc* gjk = nullptr;
        std::vector<int> handed;
    };
    World w(false, btTransform(btQuaternion(btVector3(1, 0, 0), 0.1f), btVector3(0, 0.3f, 0)));
    Recorder recorder;
    recorder.gjk = w.gjk;
    w.dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, &recorder);
    btCollisionAlgorithmCreateFunc* concave =
        w.config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> u(-1, 1);
    int kept = 0, dropped = 0;
    for (int i = 0; i < 3000; ++i) {
        const btTransform pose(btQuaternion(btVector3(u(random), u(random), u(random) + 0.01f).normalized(), 3.2f * u(random)),
                               btVector3(6 * u(random), 0, 6 * u(random)));
        btTransform boxPose = pose;
        // The box's lowest point (margin and all) a little about the reach above the ground's.
        btVector3 lo, hi;
        w.lower.getAabb(pose, lo, hi);
        boxPose.getOrigin().setY(0.3f - lo.y() + 0.02f + 0.08f * u(random));
        btCollisionObject& body = w.bodies[1];
        body.setWorldTransform(boxPose);
        const btCollisionObjectWrapper boxWrap(nullptr, &w.lower, &body, boxPose, -1, -1);
        const btCollisionObjectWrapper meshWrap(nullptr, &w.shape, &w.ground, w.ground.getWorldTransform(), -1, -1);
        btCollisionAlgorithmConstructionInfo ci(&w.dispatcher, 0);
        btCollisionAlgorithm* pass = concave->CreateCollisionAlgorithm(ci, &boxWrap, &meshWrap);
        btManifoldArray manifolds;
        pass->getAllContactManifolds(manifolds);
        const btScalar reach = manifolds[0]->getContactBreakingThreshold();
        btManifoldResult result(&boxWrap, &meshWrap);
        recorder.handed.clear();
        pass->processCollision(&boxWrap, &meshWrap, btDispatcherInfo(), &result);
        pass->~btCollisionAlgorithm();
        w.dispatcher.freeCollisionAlgorithm(pass);

        std::vector<int> ours;
        w.lower.getAabb(w.ground.getWorldTransform().inverse() * boxPose, lo, hi);
        w.shape.ForTrianglesNear(lo, hi, [&](btVector3* corners, int index) {
            if (!TestTriangleAgainstAabb2(corners, lo, hi)) return true;
            const bool beyond = BeyondTrianglePlane(w.lower, boxPose, w.ground.getWorldTransform(), corners, reach);
            if (!beyond) ours.push_back(index);
            ++(beyond ? dropped : kept);
            return true;
        });
        ASSERT_EQ(ours, recorder.handed) << "pose " << i;
    }
    EXPECT_GT(kept, 1000);
    EXPECT_GT(dropped, 1000);
}

INSTANTIATE_TEST_SUITE_P(GroundPoses, BoxMeshAlgorithmTest,
                         ::testing::Values(btTransform::getIdentity(),
                                           btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(0.5f, -0.2f, 1))));

} // namespace engine
