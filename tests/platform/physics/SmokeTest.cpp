/*
 * Drops one box onto a static ground box using World directly, without a fixture, and checks where
 * it comes to rest.
 */
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

using namespace engine;

TEST(PhysicsSmoke, BoxFallsOntoGround) {
    World world;
    GameObject& ground = world.CreateGameObject("Ground");
    ground.AddComponent<BoxCollider>().size = Vector3(20, 1, 20);
    GameObject& box = world.CreateGameObject("Box");
    box.transform().SetPosition(Vector3(0, 5, 0));
    box.AddComponent<Rigidbody>();
    box.AddComponent<BoxCollider>();
    for (int i = 0; i < 200; ++i) world.Frame(0.02);
    // Ground top at 0.5 plus the box's half height of 0.5 gives 1.0.
    EXPECT_NEAR(box.transform().position().y, 1.0f, 0.05f);
}
