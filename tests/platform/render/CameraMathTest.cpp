#include <gtest/gtest.h>

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

using namespace engine;

namespace {

TEST(Camera, LooksAlongItsForwardWithRightAndUpOnScreen) {
    World world;
    Screen::SetSize(320, 180);
    auto& o = world.CreateGameObject("Camera");
    Camera& c = o.AddComponent<Camera>();
    EXPECT_NEAR(c.aspect(), 320.0f / 180.0f, 1e-6f);
    const Vector3 ahead = c.WorldToViewportPoint({0, 0, 10});
    EXPECT_NEAR(ahead.x, 0.5f, 1e-6f);
    EXPECT_NEAR(ahead.y, 0.5f, 1e-6f);
    EXPECT_NEAR(ahead.z, 10.0f, 1e-5f);
    EXPECT_GT(c.WorldToViewportPoint({1, 0, 10}).x, 0.5f);
    EXPECT_GT(c.WorldToViewportPoint({0, 1, 10}).y, 0.5f);
    EXPECT_LT(c.WorldToViewportPoint({0, 0, -10}).z, 0.0f);
    // The top edge of the view at 10 units is tan(30°) × 10 up for a 60° field of view.
    EXPECT_NEAR(c.WorldToViewportPoint({0, 10 * std::tan(30 * Mathf::Deg2Rad), 10}).y, 1.0f, 1e-5f);

    // Turned right (positive yaw), the world's +x is straight ahead.
    o.transform().SetEulerAngles({0, 90, 0});
    EXPECT_NEAR(c.WorldToViewportPoint({10, 0, 0}).x, 0.5f, 1e-5f);
    EXPECT_GT(c.WorldToViewportPoint({10, 0, -1}).x, 0.5f);

    // Viewport rect and target size give the pixel rectangle.
    c.rect = Vector4(0.5f, 0.25f, 0.5f, 0.5f);
    EXPECT_EQ(c.pixelRect(), glm::ivec4(160, 45, 160, 90));
    c.targetTexture = std::make_shared<RenderTexture>(64, 32);
    c.rect = Vector4(0, 0, 1, 1);
    EXPECT_EQ(c.pixelWidth(), 64);
    EXPECT_NEAR(c.aspect(), 2.0f, 1e-6f);
    Screen::SetSize(1280, 720);
}

TEST(Camera, ObliqueProjectionPutsTheNearPlaneOnTheClipPlane) {
    World world;
    Camera& c = world.CreateGameObject("Camera").AddComponent<Camera>();
    c.SetAspect(1.0f);
    // A plane 5 units ahead, tilted, keeping the far side (z > 5 along its normal).
    const Vector3 n = glm::normalize(Vector3(0, 0.3f, 1));
    const Vector3 p(0, 0, 5);
    const Vector4 plane(n, -glm::dot(n, p));
    const glm::mat4 oblique = c.CalculateObliqueMatrix(plane);
    for (const Vector3 onPlane : {p, p + glm::normalize(glm::cross(n, Vector3(1, 0, 0))) * 1.5f}) {
        const Vector4 clip = oblique * Vector4(onPlane, 1);
        EXPECT_NEAR(clip.z / clip.w, -1.0f, 1e-4f);
    }
    const Vector4 beyond = oblique * Vector4(0, 0, 20, 1);
    EXPECT_GT(beyond.z / beyond.w, -1.0f);
    EXPECT_LT(beyond.z / beyond.w, 1.0f);
    const Vector4 before = oblique * Vector4(0, 0, 2, 1);
    EXPECT_LT(before.z / before.w, -1.0f) << "in front of the plane is clipped";

    // A set view matrix wins over the transform until reset.
    c.SetWorldToCameraMatrix(glm::mat4(2.0f));
    EXPECT_EQ(c.worldToCameraMatrix(), glm::mat4(2.0f));
    c.ResetWorldToCameraMatrix();
    EXPECT_EQ(c.worldToCameraMatrix(), glm::mat4(1.0f));
}

} // namespace
