/*
 * Gives each test a fresh world and resets the layers and physic materials before and after it,
 * because those are shared beyond the world. The ground exists only once a test calls Ground;
 * tests add their objects, then advance time with Steps.
 */
#pragma once
// A world with ground for the physics tests, and one-line bodies and colliders.
#include <gtest/gtest.h>

#include "platform/core/Layers.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/physics/PhysicsRegistration.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

class PhysicsScene : public ::testing::Test {
protected:
    // The world member is already built when this body runs, but the types are registered before a
    // test can add a component.
    PhysicsScene() {
        engine::RegisterPhysicsTypes();
        engine::Layers::ResetToDefaults();
        engine::PhysicMaterials::Clear();
    }
    ~PhysicsScene() override {
        engine::Layers::ResetToDefaults();
        engine::PhysicMaterials::Clear();
    }

    engine::GameObject& Box(const std::string& name, engine::Vector3 at, engine::Vector3 size, bool body = false) {
        engine::GameObject& o = world.CreateGameObject(name);
        o.transform().SetPosition(at);
        o.AddComponent<engine::BoxCollider>().size = size;
        if (body) o.AddComponent<engine::Rigidbody>();
        return o;
    }
    // Centred at -0.5 with a height of 1, so its top lies at y = 0.
    engine::GameObject& Ground() { return Box("Ground", {0, -0.5f, 0}, {100, 1, 100}); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Frame(world.time().fixedDeltaTime);
    }
    engine::PhysicsWorld& physics() { return engine::PhysicsWorld::Of(world); }

    engine::World world;
};
