#include <gtest/gtest.h>

#include "GlFixture.h"

using namespace engine;
using namespace rendertest;

namespace {

// A floor that mirrors the scene the way the game's planar reflection does: the viewing camera's
// view reflected in the floor's plane, the near plane moved onto the floor, culling inverted,
// the picture handed to the floor's material as "_ReflectionTex".
struct MirrorFloor : Component {
    Ref<Camera> mirrorCamera;
    std::shared_ptr<RenderTexture> picture = std::make_shared<RenderTexture>(256, 256, 16);
    bool inside = false;

    void OnWillRenderObject() override {
        Camera* viewer = Camera::current();
        if (!viewer || inside || !mirrorCamera) return;
        inside = true;
        Camera& r = *mirrorCamera;
        r.clearFlags = viewer->clearFlags;
        r.backgroundColor = viewer->backgroundColor;
        r.fieldOfView = viewer->fieldOfView;
        r.SetAspect(viewer->aspect());
        r.targetTexture = picture;
        glm::mat4 reflect(1.0f);
        reflect[1][1] = -1.0f; // the plane y = 0
        r.SetWorldToCameraMatrix(viewer->worldToCameraMatrix() * reflect);
        const glm::mat4 view = r.worldToCameraMatrix();
        const Vector3 q = Vector3(view * Vector4(0, 0, 0, 1));
        const Vector3 n = glm::normalize(glm::mat3(view) * Vector3(0, 1, 0));
        r.SetProjectionMatrix(viewer->CalculateObliqueMatrix(Vector4(n, -glm::dot(q, n))));
        Renderer::invertCulling = true;
        r.Render();
        Renderer::invertCulling = false;
        GetComponent<MeshRenderer>()->sharedMaterial()->SetTexture("_ReflectionTex", picture);
        inside = false;
    }
};

using MirrorView = GlFixture;

TEST_F(MirrorView, TheFloorShowsWhatIsAboveItAndNothingBelowIt) {
    Camera& eye = CameraAt({0, 1, 0}, {10, 0, 0});
    eye.clearFlags = CameraClearFlags::SolidColor;
    eye.backgroundColor = Color(0, 0, 0, 1);
    Camera& mirror = CameraAt({0, 0, 0});
    mirror.SetEnabled(false);

    auto& floor = Object("Floor", {0, 0, 0});
    MeshRenderer& floorRenderer = Solid(floor, MeshBuilder::Plane(60, 60), Color(0.5f, 0.5f, 0.5f, 1));
    floorRenderer.sharedMaterial()->reflectionStrength = 1.0f;
    floorRenderer.sharedMaterial()->unlit = true;
    floor.AddComponent<MirrorFloor>().mirrorCamera = &mirror;
    Solid(Object("Above", {0, 1.5f, 8}), MeshBuilder::Box({1, 1, 1}), Color(1, 0, 0, 1)).sharedMaterial()->unlit = true;
    Solid(Object("Below", {3, -0.5f, 8}), MeshBuilder::Box({0.5f, 0.5f, 0.5f}), Color(0, 1, 0, 1)).sharedMaterial()->unlit = true;
    Frame();

    EXPECT_TRUE(Reddish(PixelAt(eye, {0, 1.5f, 8}))) << PixelAt(eye, {0, 1.5f, 8});
    // Where the floor mirrors the red box: red.
    const Rgb image = PixelAt(eye, {0, -1.5f, 8});
    EXPECT_TRUE(Reddish(image)) << image;
    // Where it would mirror the box under the floor (its image stands above the floor, seen on
    // the floor further out): the mirror's near plane cut that away.
    const Rgb hidden = PixelAt(eye, {3, 0.5f, 8});
    EXPECT_LT(hidden.g, 40) << hidden;
    // Off to the side the floor mirrors the black background.
    EXPECT_LT(Brightness(PixelAt(eye, {-4, -1.5f, 8})), 30);
}

} // namespace
