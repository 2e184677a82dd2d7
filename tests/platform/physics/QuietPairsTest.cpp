// The dispatcher skips pairs whose narrow-phase pass would change nothing. Two collision worlds
// see the same bodies move over a bumpy mesh and into each other, one with Bullet's own
// dispatcher and one with ours: their contact manifolds must stay identical, bit for bit and in
// the same order, at every step. With fat broadphase leaves, many pairs are far apart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "platform/physics/MeshBvh.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/TriggerDispatcher.h"

namespace engine {
namespace {

// A strip of road with bumps, and a low wall along one side.
CollisionMesh BumpyRoad() {
    CollisionMesh m;
    const int n = 40;
    for (int i = 0; i <= n; ++i) {
        const float z = -40 + 2.0f * i, y = 0.15f * std::sin(0.7f * i);
        for (const float x : {-6.0f, 0.0f, 6.0f}) m.vertices.push_back({x, y + 0.02f * x, z});
        m.vertices.push_back({6.0f, y + 1.2f, z});
    }
    for (int i = 0; i < n; ++i) {
        const std::uint32_t a = 4 * i, b = a + 4;
        for (std::uint32_t k = 0; k < 2; ++k) m.indices.insert(m.indices.end(), {a + k, b + k, b + k + 1, a + k, b + k + 1, a + k + 1});
        m.indices.insert(m.indices.end(), {a + 2, b + 2, b + 3, a + 2, b + 3, a + 3});
    }
    return m;
}

struct Body {
    BodyEntry entry;
    ColliderEntry part;
    btBoxShape box{btVector3(0.9f, 0.4f, 2.1f)};
    btCompoundShape compound{false};
    btCollisionObject object;
};

struct Scene {
    Scene(bool ours, const btTransform& roadPose, btScalar prediction, bool tree) {
        broadphase.setVelocityPrediction(prediction);
        if (ours) dispatcher = std::make_unique<TriggerDispatcher>(&config, contacts);
        else dispatcher = std::make_unique<btCollisionDispatcher>(&config);
        // Both take boxes against triangles the same way, so that only the skipping differs.
        if (!ours) {
            dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, &boxTriangle);
            dispatcher->registerCollisionCreateFunc(TRIANGLE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &triangleBox);
        }
        world = std::make_unique<btCollisionWorld>(dispatcher.get(), &broadphase, &config);
        // With the track's own tree, our dispatcher takes a box against it in one pass of its own.
        if (tree) shape = std::make_unique<MeshTreeShape>(&mesh, road_);
        else shape = std::make_unique<btBvhTriangleMeshShape>(&mesh, true);
        road.setCollisionShape(shape.get());
        road.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        road.setWorldTransform(roadPose);
        roadTag.collider = &roadEntry;
        road.setUserPointer(&roadTag);
        world->addCollisionObject(&road);
        for (Body& b : bodies) {
            b.compound.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.1f, 0)), &b.box);
            b.object.setCollisionShape(&b.compound);
            b.object.setActivationState(DISABLE_DEACTIVATION);
            b.entry.children = {&b.part};
            b.entry.tag.body = &b.entry;
            b.entry.tag.dynamic = b.entry.tag.moving = true;
            b.object.setUserPointer(&b.entry.tag);
            world->addCollisionObject(&b.object);
        }
    }

    CollisionMesh road_ = BumpyRoad();
    btTriangleIndexVertexArray mesh{road_.triangleCount(), reinterpret_cast<int*>(road_.indices.data()),
                                    3 * sizeof(std::uint32_t), static_cast<int>(road_.vertices.size()),
                                    &road_.vertices[0].x, sizeof(Vector3)};
    btDefaultCollisionConfiguration config;
    ContactTracker contacts;
    BoxTriangleAlgorithm::CreateFunc boxTriangle{
        config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE), false};
    BoxTriangleAlgorithm::CreateFunc triangleBox{
        config.getCollisionAlgorithmCreateFunc(TRIANGLE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE), true};
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    btDbvtBroadphase broadphase;
    std::unique_ptr<btCollisionWorld> world;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    btCollisionObject road;
    ColliderEntry roadEntry;
    ObjectTag roadTag;
    Body bodies[2];
};

// Where the bodies are at step `s`: the first rides along the road, bouncing from well clear of
// it into it; the second sweeps across its path, hitting it and leaving again.
btTransform Pose(int body, int s) {
    const float t = 0.02f * static_cast<float>(s);
    if (body == 0)
        return btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f * std::sin(t)) * btQuaternion(btVector3(1, 0, 0), 0.05f),
                           btVector3(0.5f * std::sin(2 * t), 0.45f + 0.5f * std::sin(3.1f * t), -30 + 6 * t));
    return btTransform(btQuaternion(btVector3(0, 1, 0), 1.2f * t),
                       btVector3(6 * std::sin(1.7f * t), 0.9f + 0.4f * std::sin(5 * t), -30 + 6 * t + 3 * std::cos(t)));
}

void ExpectSameManifolds(btCollisionDispatcher& a, btCollisionDispatcher& b, const Scene& sa, const Scene& sb, int step) {
    ASSERT_EQ(a.getNumManifolds(), b.getNumManifolds()) << "step " << step;
    auto index = [](const Scene& s, const btCollisionObject* o) {
        return o == &s.road ? 0 : o == &s.bodies[0].object ? 1 : 2;
    };
    for (int i = 0; i < a.getNumManifolds(); ++i) {
        const btPersistentManifold* ma = a.getManifoldByIndexInternal(i);
        const btPersistentManifold* mb = b.getManifoldByIndexInternal(i);
        ASSERT_EQ(index(sa, ma->getBody0()), index(sb, mb->getBody0())) << "step " << step;
        ASSERT_EQ(index(sa, ma->getBody1()), index(sb, mb->getBody1())) << "step " << step;
        ASSERT_EQ(ma->getNumContacts(), mb->getNumContacts()) << "step " << step << " manifold " << i;
        for (int j = 0; j < ma->getNumContacts(); ++j) {
            const btManifoldPoint &pa = ma->getContactPoint(j), &pb = mb->getContactPoint(j);
            EXPECT_EQ(std::memcmp(&pa.m_positionWorldOnB, &pb.m_positionWorldOnB, sizeof(btVector3)), 0) << "step " << step;
            EXPECT_EQ(std::memcmp(&pa.m_normalWorldOnB, &pb.m_normalWorldOnB, sizeof(btVector3)), 0) << "step " << step;
            EXPECT_EQ(std::memcmp(&pa.m_distance1, &pb.m_distance1, sizeof(float)), 0) << "step " << step;
            EXPECT_EQ(pa.m_lifeTime, pb.m_lifeTime) << "step " << step;
            EXPECT_EQ(pa.m_index1, pb.m_index1) << "step " << step;
        }
    }
}

} // namespace

struct Setup {
    btTransform road;
    btScalar prediction; // Bullet's leaves reach this many half sizes ahead of a moving box
    bool tree = false;   // the road has the track's own tree
};

// The road at the origin, as tracks mostly stand, and turned and moved elsewhere; then fat
// leaves; then the track's own tree.
class QuietPairsTest : public ::testing::TestWithParam<Setup> {};

TEST_P(QuietPairsTest, SkippedPassesLeaveBulletsContactsAsTheyWere) {
    const btTransform road = GetParam().road;
    const bool tree = GetParam().tree;
    Scene bullet(false, road, GetParam().prediction, tree), ours(true, road, GetParam().prediction, tree);
    int touching = 0;
    for (int s = 0; s < 600; ++s) {
        for (Scene* w : {&bullet, &ours})
            for (int k = 0; k < 2; ++k) w->bodies[k].object.setWorldTransform(road * Pose(k, s));
        bullet.world->performDiscreteCollisionDetection();
        ours.world->performDiscreteCollisionDetection();
        ExpectSameManifolds(*bullet.dispatcher, *ours.dispatcher, bullet, ours, s);
        if (HasFailure()) return;
        for (int i = 0; i < bullet.dispatcher->getNumManifolds(); ++i)
            touching += bullet.dispatcher->getManifoldByIndexInternal(i)->getNumContacts() > 0;
    }
    // The run went through both: steps with contacts, and rooms found clear of the road.
    EXPECT_GT(touching, 100);
    bool rooms = false;
    for (const Body& b : ours.bodies) rooms = rooms || !b.entry.clearances.empty();
    EXPECT_TRUE(rooms);
}

INSTANTIATE_TEST_SUITE_P(RoadPoses, QuietPairsTest,
                         ::testing::Values(Setup{btTransform::getIdentity(), 0},
                                           Setup{btTransform(btQuaternion(btVector3(0, 1, 0), 0.7f), btVector3(40, -3, 25)), 0},
                                           Setup{btTransform::getIdentity(), 30},
                                           Setup{btTransform::getIdentity(), 0, true},
                                           Setup{btTransform(btQuaternion(btVector3(0, 1, 0), 0.7f), btVector3(40, -3, 25)), 0, true}));

} // namespace engine
