/*
 * Checks rigid bodies by building small scenes of boxes, advancing the simulation by a fixed
 * number of steps and comparing positions and velocities with values worked out by hand. The usual
 * path is to set up the body, request a change through its Rigidbody or Transform, step, then read
 * the result back. The expected numbers rest on a step of 0.02 s, so another step length would
 * break them. Boxes made with a final true carry a Rigidbody; the wall made without it is a fixed
 * obstacle.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsScene.h"

using namespace engine;

namespace {

using RigidbodyTest = PhysicsScene;

TEST_F(RigidbodyTest, FallsUnderGravityAndRestsOnTheGround) {
    Ground();
    GameObject& box = Box("Box", {0, 20, 0}, {1, 1, 1}, true);
    Rigidbody& rb = *box.GetComponent<Rigidbody>();
    Steps(50);
    EXPECT_NEAR(rb.velocity().y, -9.81f, 0.01f);
    // Fifty steps make one second. Advancing velocity before position gives a fall of 9.81 *
    // 0.0004 * 1275 = 5.00 m instead of the exact 4.905 m, which the 0.15 tolerance absorbs.
    EXPECT_NEAR(box.transform().position().y, 20 - 0.5f * 9.81f, 0.15f);
    Steps(200);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(Vec::Magnitude(rb.velocity()), 0.0f, 0.01f);
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityByTheirOwnRules) {
    struct Case {
        ForceMode mode;
        float expected; // m/s after one step of a 2 kg body pushed with 10
    };
    // In order, the expected speeds are 0.1, 0.2, 5 and 10 m/s: only the first two scale with the
    // step length, and only Force and Impulse divide by the mass.
    const Case cases[] = {{ForceMode::Force, 10.0f / 2 * 0.02f},
                          {ForceMode::Acceleration, 10 * 0.02f},
                          {ForceMode::Impulse, 10.0f / 2},
                          {ForceMode::VelocityChange, 10}};
    for (const Case& c : cases) {
        // A fresh world for each mode starts the body at rest, so no speed carries over from the
        // previous case.
        World w;
        GameObject& o = w.CreateGameObject("Body");
        o.AddComponent<BoxCollider>();
        Rigidbody& rb = o.AddComponent<Rigidbody>();
        rb.mass = 2;
        rb.useGravity = false;
        rb.AddForce(Vector3(10, 0, 0), c.mode);
        w.Frame(0.02);
        EXPECT_NEAR(rb.velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
        w.Frame(0.02); // a force lasts one step only
        EXPECT_NEAR(rb.velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
    }
}

TEST_F(RigidbodyTest, ForceOffTheCentreAlsoTurnsTheBody) {
    GameObject& o = Box("Body", {0, 0, 0}, {1, 1, 1}, true);
    Rigidbody& rb = *o.GetComponent<Rigidbody>();
    rb.useGravity = false;
    rb.AddForceAtPosition(Vector3(0, 0, 10), Vector3(1, 0, 0), ForceMode::Impulse);
    Steps(1);
    EXPECT_NEAR(rb.velocity().z, 10.0f, 1e-3f);
    // r x F = (1,0,0) x (0,0,10) = (0,-10,0)
    EXPECT_LT(rb.angularVelocity().y, -1.0f);
    // At the centre of mass the spin adds nothing to a point's velocity, so the two must agree
    // even though the body is turning.
    EXPECT_NEAR(rb.GetPointVelocity(rb.worldCenterOfMass()).z, rb.velocity().z, 1e-3f);
}

TEST_F(RigidbodyTest, TransformMovedByGameCodeTeleportsTheBodyKeepingItsVelocity) {
    GameObject& o = Box("Body", {0, 10, 0}, {1, 1, 1}, true);
    Rigidbody& rb = *o.GetComponent<Rigidbody>();
    rb.useGravity = false;
    rb.SetVelocity(Vector3(1, 0, 0));
    Steps(5);
    o.transform().SetPosition(Vector3(50, 10, 0));
    Steps(1);
    // The single step after the teleport still moves the body 1 m/s * 0.02 s = 0.02 m on from x =
    // 50.
    EXPECT_NEAR(o.transform().position().x, 50.02f, 1e-3f);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-4f);
}

TEST_F(RigidbodyTest, ABodyHangingFromAMovingBodyIsCarriedAlong) {
    // The physics moves only the upper transform, which moves the lower body's world pose.
    GameObject& carrier = Box("Carrier", {0, 10, 0}, {1, 1, 1}, true);
    Rigidbody& rb = *carrier.GetComponent<Rigidbody>();
    rb.useGravity = false;
    rb.SetVelocity(Vector3(5, 0, 0));
    GameObject& load = world.CreateGameObject("Load", &carrier.transform());
    load.transform().SetLocalPosition(Vector3(0, -3, 0));
    load.AddComponent<BoxCollider>();
    load.AddComponent<Rigidbody>().isKinematic = true;
    Steps(20);
    const float x = carrier.transform().position().x;
    // Twenty steps at 5 m/s cover about 2 m. Being past 1.5 m matters: the ray below, cast at the
    // carrier's x and at the load's height 10 - 3 = 7, would miss a collider left behind at x = 0.
    ASSERT_GT(x, 1.5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(x, 7, -10), Vector3(0, 0, 1), hit, 20));
    EXPECT_EQ(hit.collider.get(), load.GetComponent<Collider>());
}

TEST_F(RigidbodyTest, KinematicBodyFollowsMovePositionAndPushesDynamicOnes) {
    Ground();
    GameObject& pusher = Box("Pusher", {0, 1, 0}, {1, 2, 4}, true);
    Rigidbody& kinematic = *pusher.GetComponent<Rigidbody>();
    kinematic.isKinematic = true;
    GameObject& crate = Box("Crate", {2, 0.5f, 0}, {1, 1, 1}, true);
    Steps(5);
    for (int i = 0; i < 50; ++i) {
        kinematic.MovePosition(Vector3(0.05f * static_cast<float>(i + 1), 1, 0));
        Steps(1);
    }
    EXPECT_NEAR(pusher.transform().position().x, 2.5f, 1e-4f);
    EXPECT_NEAR(pusher.transform().position().y, 1.0f, 1e-4f); // gravity does not act on it
    // The pusher's front face ends at 2.5 + 0.5 = 3 m, so a crate pushed without overlap would be
    // centred near 3.5. The bound of 2.9 allows for some penetration yet is well beyond the
    // untouched 2.
    EXPECT_GT(crate.transform().position().x, 2.9f);
}

TEST_F(RigidbodyTest, MovePositionPlacesADynamicBodyAtTheNextStep) {
    GameObject& o = Box("Body", {0, 0, 0}, {1, 1, 1}, true);
    Rigidbody& rb = *o.GetComponent<Rigidbody>();
    rb.useGravity = false;
    rb.MovePosition(Vector3(0, 0, 5));
    rb.MoveRotation(Quat::Euler(0, 90, 0));
    // The move is only a request until the simulation steps, so the transform must still read its
    // old position here.
    EXPECT_EQ(o.transform().position().z, 0.0f);
    Steps(1);
    EXPECT_NEAR(o.transform().position().z, 5.0f, 1e-4f);
    EXPECT_NEAR(o.transform().eulerAngles().y, 90.0f, 1e-2f);
}

TEST_F(RigidbodyTest, FrozenAxesAndAngularSpeedLimit) {
    GameObject& o = Box("Body", {0, 10, 0}, {1, 1, 1}, true);
    Rigidbody& rb = *o.GetComponent<Rigidbody>();
    // Gravity stays on, so the frozen Y axis has work to do: ten free steps would drop the body
    // about 0.22 m.
    rb.constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationX;
    rb.SetAngularVelocity(Vector3(0, 50, 0));
    rb.AddTorque(Vector3(100, 0, 0), ForceMode::VelocityChange);
    Steps(10);
    EXPECT_NEAR(o.transform().position().y, 10.0f, 1e-4f);
    EXPECT_NEAR(rb.angularVelocity().x, 0.0f, 1e-4f);
    EXPECT_LE(Vec::Magnitude(rb.angularVelocity()), rb.maxAngularVelocity + 1e-3f);
}

TEST_F(RigidbodyTest, DeactivatedOrDestroyedBodiesLeaveTheSimulation) {
    Ground();
    GameObject& a = Box("A", {0, 5, 0}, {1, 1, 1}, true);
    GameObject& b = Box("B", {3, 5, 0}, {1, 1, 1}, true);
    Steps(1);
    EXPECT_EQ(physics().bodyCount(), 2);
    a.SetActive(false);
    Destroy(&b);
    Steps(10);
    EXPECT_EQ(physics().bodyCount(), 0);
    // The ground has a collider but no body, so it is absent from the body count and is the one
    // collider left.
    EXPECT_EQ(physics().colliderCount(), 1); // the ground
    const float y = a.transform().position().y;
    Steps(10);
    EXPECT_EQ(a.transform().position().y, y); // frozen while inactive
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 20, 0), Vec::down, 14.0f));
    a.SetActive(true);
    Steps(10);
    EXPECT_LT(a.transform().position().y, y); // back, and it falls on
}

TEST_F(RigidbodyTest, CentreOfMassAndInertiaFollowTheColliders) {
    GameObject& o = world.CreateGameObject("Body");
    GameObject& heavyEnd = world.CreateGameObject("End", &o.transform());
    heavyEnd.transform().SetLocalPosition(Vector3(0, 0, 2));
    heavyEnd.AddComponent<BoxCollider>().size = Vector3(1, 1, 1);
    Rigidbody& rb = o.AddComponent<Rigidbody>();
    rb.mass = 10;
    Steps(1);
    // The only collider sits on a child 2 m along z, so the centre of mass lies there and not at
    // the body's own origin.
    EXPECT_NEAR(rb.worldCenterOfMass().z, 2.0f, 1e-3f);
    // A unit cube of 10 kg about its centre: 10/6 on each axis.
    EXPECT_NEAR(rb.inertiaTensor().x, 10.0f / 6.0f, 0.2f);
    rb.SetCenterOfMass(Vector3(0, 0, 0));
    Steps(1);
    EXPECT_NEAR(rb.worldCenterOfMass().z, 0.0f, 1e-3f);
    // Moving the centre 2 m away adds mass * distance squared, 10 * 4 = 40, to the cube's own
    // 1.67, giving about 41.7.
    EXPECT_GT(rb.inertiaTensor().x, 10.0f * 4); // now two metres off the centre
}

TEST_F(RigidbodyTest, AFastBodyIsStoppedAtAThinWallByTheBoxItHasNow) {
    Box("Wall", {0, 0, 10}, {20, 4, 0.1f});
    GameObject& body = Box("Body", {0, 0, 0}, {1, 1, 1}, true);
    Rigidbody& rb = *body.GetComponent<Rigidbody>();
    rb.useGravity = false;
    rb.collisionDetectionMode = CollisionDetectionMode::Continuous;
    Steps(1);
    // Grown after its first sweep: its front is now 2 m ahead of its centre, not 0.5 m.
    body.GetComponent<BoxCollider>()->size = {1, 1, 4};
    Steps(1);
    rb.SetVelocity({0, 0, 150}); // 3 m a step: through the wall within a step, unswept
    Steps(10);
    // The wall's near face is at 9.95. A sweep with the old half-length of 0.5 would let the
    // centre reach about 9.45 and the front about 11.45, failing this check; the next one makes
    // sure the body did arrive.
    EXPECT_LT(body.transform().position().z + 2, 10.0f);
    EXPECT_GT(body.transform().position().z + 2, 9.5f);
}

} // namespace
