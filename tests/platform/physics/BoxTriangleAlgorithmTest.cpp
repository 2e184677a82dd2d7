// The box-against-triangle pass stands in for Bullet's GJK on a car's boxes against the track
// mesh: it must leave the same contact in the manifold, or none when GJK leaves none, in both
// argument orders, for boxes turned every way and for the plain poses of a car at a wall or on
// the road.
#include <gtest/gtest.h>

#include <random>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include "platform/physics/BoxTriangleAlgorithm.h"

using namespace engine;

namespace {

struct Contact {
    bool found = false;
    btVector3 onA, onB, normal;
    btScalar distance = 0;
};

// One pass of an algorithm made by `func` on a fresh manifold, as the concave pass runs it.
class Harness {
public:
    Contact Run(btCollisionAlgorithmCreateFunc& func, bool triangleFirst, btBoxShape& box, const btTransform& boxPose,
                btTriangleShape& triangle, const btTransform& meshPose) {
        boxObject_.setCollisionShape(&box);
        boxObject_.setWorldTransform(boxPose);
        meshObject_.setCollisionShape(&triangle);
        meshObject_.setWorldTransform(meshPose);
        const btCollisionObjectWrapper boxWrap(nullptr, &box, &boxObject_, boxPose, -1, -1);
        const btCollisionObjectWrapper triangleWrap(nullptr, &triangle, &meshObject_, meshPose, -1, -1);
        const btCollisionObjectWrapper* w0 = triangleFirst ? &triangleWrap : &boxWrap;
        const btCollisionObjectWrapper* w1 = triangleFirst ? &boxWrap : &triangleWrap;
        btPersistentManifold* manifold = dispatcher_.getNewManifold(w0->getCollisionObject(), w1->getCollisionObject());
        btCollisionAlgorithmConstructionInfo ci(&dispatcher_, 0);
        ci.m_manifold = manifold;
        btCollisionAlgorithm* algorithm = func.CreateCollisionAlgorithm(ci, w0, w1);
        btManifoldResult result(w0, w1);
        result.setPersistentManifold(manifold);
        algorithm->processCollision(w0, w1, btDispatcherInfo(), &result);
        algorithm->~btCollisionAlgorithm();
        dispatcher_.freeCollisionAlgorithm(algorithm);
        Contact c;
        if (manifold->getNumContacts() > 0) {
            const btManifoldPoint& p = manifold->getContactPoint(0);
            c = {true, p.getPositionWorldOnA(), p.getPositionWorldOnB(), p.m_normalWorldOnB, p.getDistance()};
        }
        EXPECT_LE(manifold->getNumContacts(), 1);
        dispatcher_.releaseManifold(manifold);
        return c;
    }

    btCollisionAlgorithmCreateFunc* Bullets(bool triangleFirst) {
        return triangleFirst ? config_.getCollisionAlgorithmCreateFunc(TRIANGLE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE)
                             : config_.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE);
    }

private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btCollisionObject boxObject_, meshObject_;
};

// How far `q` lies from the box's core (zero inside) and from the triangle, in world space.
btScalar FromCore(const btBoxShape& box, const btTransform& pose, const btVector3& q) {
    const btVector3 local = pose.invXform(q);
    const btVector3 h = box.getHalfExtentsWithoutMargin();
    btVector3 out(0, 0, 0);
    for (int i = 0; i < 3; ++i) out[i] = btMax(btFabs(local[i]) - h[i], btScalar(0));
    return out.length();
}

btScalar FromTriangle(const btVector3 v[3], const btVector3& q) {
    const btVector3 n = (v[1] - v[0]).cross(v[2] - v[0]).normalized();
    const btVector3 foot = q - n * n.dot(q - v[0]);
    bool inside = true;
    btScalar nearest = BT_LARGE_FLOAT;
    for (int j = 0; j < 3; ++j) {
        const btVector3 a = v[j], e = v[(j + 1) % 3] - v[j];
        if (e.cross(foot - a).dot(n) < 0) inside = false;
        const btScalar t = btMax(btScalar(0), btMin(btScalar(1), e.dot(q - a) / e.length2()));
        nearest = btMin(nearest, (a + e * t - q).length());
    }
    return inside ? btFabs(n.dot(q - v[0])) : nearest;
}

struct Pose {
    btVector3 half;
    btTransform box;
    btVector3 corners[3]; // in the mesh's frame
    btTransform mesh;
    bool plain; // a face or edge parallel to the other shape: the nearest pair is not unique
};

btQuaternion RandomTurn(std::mt19937& random) {
    std::uniform_real_distribution<float> u(-1, 1);
    return btQuaternion(btVector3(u(random), u(random), u(random) + 0.01f).normalized(), 3.2f * u(random));
}

// A random triangle near a random box, across the contact reach.
Pose RandomPose(std::mt19937& random) {
    std::uniform_real_distribution<float> u(-1, 1), size(0.15f, 2.5f), gap(-0.06f, 0.14f);
    Pose p;
    p.half = btVector3(size(random), size(random), size(random));
    p.box = btTransform(RandomTurn(random), btVector3(u(random), u(random), u(random)) * 5);
    p.mesh = btTransform(RandomTurn(random), btVector3(u(random), u(random), u(random)) * 5);
    // Pushed out from a point on the box's surface (with margin) along a random direction.
    const btVector3 dir = btVector3(u(random), u(random), u(random) + 0.01f).normalized();
    const btVector3 out = p.box.getBasis() * dir;
    const btScalar r = p.half.dot((dir).absolute()) / dir.length();
    const btVector3 at = p.box.getOrigin() + out * (r * 0.7f + gap(random));
    const btScalar spread = size(random) * 2;
    for (btVector3& c : p.corners) {
        btVector3 offset(u(random), u(random), u(random));
        offset -= out * offset.dot(out) * 0.8f; // mostly across the direction, like a wall
        c = p.mesh.invXform(at + out * (r * 0.3f) + offset * spread);
    }
    p.plain = false;
    return p;
}

// A car's body upright against a vertical wall or over the road, turned about the vertical.
Pose PlainPose(std::mt19937& random, bool wall) {
    std::uniform_real_distribution<float> u(-1, 1), gap(-0.05f, 0.1f);
    Pose p;
    p.half = btVector3(0.9f, 0.45f, 2.1f);
    p.box = btTransform(btQuaternion(btVector3(0, 1, 0), 3.2f * u(random)), btVector3(2 * u(random), 0.5f, 2 * u(random)));
    p.mesh = btTransform::getIdentity();
    const btScalar big = 6 + 3 * u(random);
    if (wall) {
        // The wall x = w beside the box's widest reach.
        const btVector3 reach = p.box.getBasis().absolute() * p.half;
        const btScalar w = p.box.getOrigin().x() + reach.x() + 0.04f + gap(random);
        p.corners[0] = btVector3(w, -1, -big);
        p.corners[1] = btVector3(w, 4, u(random));
        p.corners[2] = btVector3(w, -1, big);
    } else {
        const btScalar y = p.box.getOrigin().y() - p.half.y() - 0.04f - gap(random);
        p.corners[0] = btVector3(-big, y, -big);
        p.corners[1] = btVector3(big * u(random), y, big);
        p.corners[2] = btVector3(big, y, -big * 0.5f);
    }
    p.plain = true;
    return p;
}

} // namespace

TEST(BoxTriangleAlgorithmTest, LeavesTheContactBulletsGjkLeaves) {
    Harness harness;
    std::mt19937 random(11);
    int answered[3] = {0, 0, 0};
    for (int i = 0; i < 4000; ++i) {
        const Pose pose = i % 8 < 6 ? RandomPose(random) : PlainPose(random, i % 8 == 6);
        btBoxShape box(pose.half + btVector3(0.04f, 0.04f, 0.04f)); // the constructor takes them with margin
        btTriangleShape triangle(pose.corners[0], pose.corners[1], pose.corners[2]);
        triangle.setMargin(i % 3 == 0 ? 0.02f : 0.0f);
        const btVector3 world[3] = {pose.mesh * pose.corners[0], pose.mesh * pose.corners[1], pose.mesh * pose.corners[2]};
        BoxTriangleContact unused;
        const BoxTriangleAnswer answer = BoxAgainstTriangle(pose.box, box.getHalfExtentsWithoutMargin(), world,
                                                            box.getMargin(), triangle.getMargin(), 0.02f, unused);
        ++answered[static_cast<int>(answer)];
        for (const bool triangleFirst : {false, true}) {
            btCollisionAlgorithmCreateFunc* bullets = harness.Bullets(triangleFirst);
            BoxTriangleAlgorithm::CreateFunc ours(bullets, triangleFirst);
            const Contact want = harness.Run(*bullets, triangleFirst, box, pose.box, triangle, pose.mesh);
            const Contact got = harness.Run(ours, triangleFirst, box, pose.box, triangle, pose.mesh);
            const btScalar reach = 0.02f; // the test manifold's breaking threshold
            if (want.found && std::fabs(want.distance - reach) < 1e-3f) continue; // too close to call
            SCOPED_TRACE(testing::Message() << "pose " << i << (triangleFirst ? " triangle first" : " box first"));
            ASSERT_EQ(got.found, want.found) << "distance " << want.distance;
            if (!got.found || answer == BoxTriangleAnswer::Unsure) continue; // GJK's own
            EXPECT_NEAR(got.distance, want.distance, 2e-4f);
            EXPECT_GT(got.normal.dot(want.normal), 0.9995f);
            // Each point on its own shape's margin, the two a contact's depth apart along the normal.
            const btVector3 onBox = triangleFirst ? got.onB : got.onA;
            const btVector3 onTriangle = triangleFirst ? got.onA : got.onB;
            EXPECT_NEAR(FromCore(box, pose.box, onBox), box.getMargin(), 2e-4f);
            EXPECT_NEAR(FromTriangle(world, onTriangle), triangle.getMargin(), 2e-4f);
            EXPECT_LT((got.onA - got.onB - got.normal * got.distance).length(), 2e-4f);
            // Where the nearest pair is unique it is GJK's.
            if (!pose.plain) {
                EXPECT_LT((got.onA - want.onA).length(), 2e-3f);
                EXPECT_LT((got.onB - want.onB).length(), 2e-3f);
            }
        }
    }
    // The table must exercise both of the axes' answers, not only GJK's.
    EXPECT_GT(answered[static_cast<int>(BoxTriangleAnswer::Apart)], 300);
    EXPECT_GT(answered[static_cast<int>(BoxTriangleAnswer::Touching)], 300);
}

TEST(BoxTriangleAlgorithmTest, LeavesDegenerateTrianglesToGjk) {
    const btVector3 sliver[3] = {btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(2, 0, 0)};
    const btVector3 point[3] = {btVector3(0, 1.1f, 0), btVector3(0, 1.1f, 0), btVector3(0, 1.1f, 0)};
    BoxTriangleContact c;
    const btTransform at(btQuaternion::getIdentity(), btVector3(0, 1, 0));
    EXPECT_EQ(BoxAgainstTriangle(at, btVector3(1, 1, 1), sliver, 0.04f, 0, 0.02f, c), BoxTriangleAnswer::Unsure);
    EXPECT_EQ(BoxAgainstTriangle(at, btVector3(1, 1, 1), point, 0.04f, 0, 0.02f, c), BoxTriangleAnswer::Unsure);
}
