#pragma once
// A world with the player's car (tagged "Player", a weightless body that keeps whatever velocity
// the test gives it) and a helper that plays frames of a given length.
#include <gtest/gtest.h>

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

class CameraWorld : public ::testing::Test {
protected:
    CameraWorld() {
        car.tag = "Player";
        car.transform().SetPositionAndRotation(carAt, engine::Quat::Euler(0, carYaw, 0));
        body = &car.AddComponent<engine::Rigidbody>();
        body->useGravity = false;
    }

    template <typename View> View& CameraWith(const std::string& name = "Camera") {
        engine::GameObject& o = world.CreateGameObject(name);
        o.AddComponent<engine::Camera>();
        return o.AddComponent<View>();
    }

    void Frames(int count, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < count; ++i) world.Frame(seconds);
    }

    static void ExpectNear(engine::Vector3 actual, engine::Vector3 expected, float tolerance = 1e-3f) {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }

    engine::World world;
    const engine::Vector3 carAt{10, 2, 20};
    const float carYaw = 30;
    engine::GameObject& car = world.CreateGameObject("Car");
    engine::Rigidbody* body = nullptr;
};
