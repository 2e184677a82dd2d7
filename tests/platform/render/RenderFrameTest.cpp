#include <gtest/gtest.h>

#include "GlFixture.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TextMesh.h"

using namespace engine;
using namespace rendertest;

namespace {

class RenderFrame : public GlFixture {
protected:
    // Sky, a grey road, a red box "car" and the sun, seen from behind and above the car.
    void BuildRaceScene() {
        Solid(Object("Road", {0, 0, 0}), MeshBuilder::Plane(40, 200), Color(0.5f, 0.5f, 0.5f, 1));
        car = &Object("Car", {0, 0.6f, 8});
        Solid(*car, MeshBuilder::Box({1.8f, 1.2f, 4}), Color(0.9f, 0.1f, 0.1f, 1));
        camera = &CameraAt({0, 2.5f, -2}, {12, 0, 0});
        sun = &Sun({50, 30, 0});
    }
    GameObject* car = nullptr;
    Camera* camera = nullptr;
    Light* sun = nullptr;
};

TEST_F(RenderFrame, SkyRoadAndCarAreWhereTheyProject) {
    BuildRaceScene();
    Frame();
    EXPECT_TRUE(Bluish(Pixel(kWidth / 2, 2))) << Pixel(kWidth / 2, 2);
    EXPECT_TRUE(Greyish(Pixel(kWidth / 2, kHeight - 3))) << Pixel(kWidth / 2, kHeight - 3);
    EXPECT_TRUE(Reddish(PixelAt(*camera, car->transform().position()))) << PixelAt(*camera, car->transform().position());
    // Left-handed view: a point to the world's right lands on the right half, a high one above.
    const Vector3 right = camera->WorldToScreenPoint({5, 0, 20});
    const Vector3 high = camera->WorldToScreenPoint({0, 10, 20});
    EXPECT_GT(right.x, kWidth / 2);
    EXPECT_GT(high.y, kHeight / 2);
    // The car's screen-left side: road, not car, a little beyond its edge.
    EXPECT_TRUE(Greyish(PixelAt(*camera, {-2.5f, 0, 8}))) << PixelAt(*camera, {-2.5f, 0, 8});
    EXPECT_GT(renderer->lastFrameStats().triangles, 0);
}

TEST_F(RenderFrame, TheCarCastsItsShadowAwayFromTheSun) {
    BuildRaceScene();
    // A sun low from the left throws the shadow to the right of the car.
    sun->transform().SetEulerAngles({35, 90, 0});
    Frame();
    const Vector3 dir = sun->transform().forward();
    ASSERT_GT(dir.x, 0.5f);
    const Vector3 top = car->transform().position() + Vector3(0, 0.4f, 0);
    const Vector3 shadowed = top + dir * (top.y / -dir.y); // where the sun ray through the car meets the road
    const Vector3 sunlit = Vector3(-shadowed.x, 0, shadowed.z);
    const Rgb inShadow = PixelAt(*camera, shadowed), inSun = PixelAt(*camera, sunlit);
    EXPECT_LT(Brightness(inShadow) + 60, Brightness(inSun)) << inShadow << " vs " << inSun;

    sun->shadows = LightShadows::None;
    Redraw();
    EXPECT_NEAR(Brightness(PixelAt(*camera, shadowed)), Brightness(PixelAt(*camera, sunlit)), 12);
}

TEST_F(RenderFrame, ASecondCameraShowsWhatTheFirstDrewIntoATexture) {
    // The minimap pattern: camera one draws the car from above into a texture, camera two
    // (drawn later, higher depth) shows that texture on a card.
    auto target = std::make_shared<RenderTexture>(64, 64);
    Solid(Object("Car", {100, 0, 100}), MeshBuilder::Box({2, 1, 2}), Color(1, 0, 0, 1)).sharedMaterial()->unlit = true;
    Camera& top = CameraAt({100, 20, 100}, {90, 0, 0});
    top.targetTexture = target;
    top.clearFlags = CameraClearFlags::SolidColor;
    top.backgroundColor = Color(0, 0, 1, 1);
    top.fieldOfView = 20;
    top.depth = 0;

    auto& card = Object("Card", {0, 0, 5});
    card.transform().SetEulerAngles({-90, 0, 0}); // plane's up now faces the screen camera
    MeshRenderer& cardRenderer = Solid(card, MeshBuilder::Plane(4, 4), Color(1, 1, 1, 1));
    cardRenderer.sharedMaterial()->mainTexture = target;
    cardRenderer.sharedMaterial()->unlit = true;
    Camera& screen = CameraAt({0, 0, 0});
    screen.clearFlags = CameraClearFlags::SolidColor;
    screen.backgroundColor = Color(0, 0, 0, 1);
    screen.depth = 1;
    Frame();

    const auto texels = target->ReadPixels();
    ASSERT_EQ(texels.size(), 64u * 64u * 4u);
    EXPECT_GT(texels[(32 * 64 + 32) * 4], 200);      // centre red
    EXPECT_GT(texels[(1 * 64 + 1) * 4 + 2], 200);    // corner blue
    EXPECT_TRUE(Reddish(Pixel(kWidth / 2, kHeight / 2))) << Pixel(kWidth / 2, kHeight / 2);
    const Rgb cardCorner = PixelAt(screen, {1.8f, 1.8f, 5});
    EXPECT_GT(cardCorner.b, 200) << cardCorner;
    EXPECT_EQ(renderer->lastFrameStats().cameras, 2);
}

TEST_F(RenderFrame, ViewportsLayersAndDepthDecideWhatShows) {
    Camera& wide = CameraAt({0, 0, 0});
    wide.clearFlags = CameraClearFlags::SolidColor;
    wide.backgroundColor = Color(0, 1, 0, 1);
    Camera& half = CameraAt({0, 0, 0});
    half.clearFlags = CameraClearFlags::SolidColor;
    half.backgroundColor = Color(1, 0, 1, 1);
    half.rect = Vector4(0.5f, 0, 0.5f, 1);
    auto& hidden = Object("Hidden", {0, 0, 5});
    hidden.layer = 3;
    Solid(hidden, MeshBuilder::Box({1, 1, 1}), Color(1, 1, 1, 1));
    wide.cullingMask = ~(1 << 3);
    half.cullingMask = ~(1 << 3);

    struct Case {
        float wideDepth, halfDepth;
        bool rightIsMagenta;
    };
    for (const Case c : {Case{0, 1, true}, Case{1, 0, false}}) {
        wide.depth = c.wideDepth;
        half.depth = c.halfDepth;
        Redraw();
        const Rgb left = Pixel(10, 90), right = Pixel(310, 90);
        EXPECT_EQ(left.g, 255) << left;
        EXPECT_EQ(right.r == 255 && right.g == 0, c.rightIsMagenta) << right;
        // The box on layer 3 sits at the centre and must not show in either camera.
        const Rgb centreLeft = Pixel(150, 90);
        EXPECT_EQ(centreLeft.r, 0) << centreLeft;
    }
    wide.cullingMask = -1;
    half.SetEnabled(false);
    Redraw();
    EXPECT_GT(Pixel(150, 90).r, 30) << "the box shows once its layer is on: " << Pixel(150, 90);
}

TEST_F(RenderFrame, FogHidesFarSurfacesInItsColour) {
    auto& settings = Object("Settings", {0, 0, 0}).AddComponent<RenderSettings>();
    settings.fog = true;
    settings.fogColor = Color(0.8f, 0.2f, 0.6f, 1);
    settings.fogStartDistance = 10;
    settings.fogEndDistance = 100;
    Solid(Object("Near", {-3, 0, 8}), MeshBuilder::Box({2, 2, 2}), Color(0, 0, 0, 1));
    Solid(Object("Far", {40, 0, 300}), MeshBuilder::Box({40, 40, 2}), Color(0, 0, 0, 1));
    Camera& camera = CameraAt({0, 0, 0});
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.backgroundColor = Color(0, 0, 0, 1);
    Frame();
    const Rgb far = PixelAt(camera, {40, 0, 299});
    EXPECT_NEAR(far.r, 204, 3) << far;
    EXPECT_NEAR(far.b, 153, 3) << far;
    const Rgb near = PixelAt(camera, {-3, 0, 7});
    EXPECT_LT(Brightness(near), 40) << near;

    // Ground made of one huge triangle pair: its corners are all far away, its near part is not.
    Solid(Object("Ground", {0, -3, 0}), MeshBuilder::Plane(2000, 2000), Color(0, 0, 0, 1));
    Redraw();
    const Rgb ground = PixelAt(camera, {0, -3, 8});
    EXPECT_LT(Brightness(ground), 40) << "fog follows each pixel's own distance: " << ground;
}

TEST_F(RenderFrame, TextMeshDrawsItsTextWhereItIsAnchored) {
    Camera& camera = CameraAt({0, 0, -5});
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.backgroundColor = Color(0, 0, 0, 1);
    auto& label = Object("3DSpeedText", {0, 0, 0}).AddComponent<TextMesh>();
    label.text = "188";
    label.anchor = TextAnchor::MiddleCenter;
    label.alignment = TextAlignment::Center;
    label.color = Color(1, 1, 0, 1);
    Frame();
    int lit = 0, litLeft = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = Pixel(x, y);
            if (c.r > 128 && c.g > 128 && c.b < 60) {
                ++lit;
                if (x < kWidth / 2) ++litLeft;
            }
        }
    EXPECT_GT(lit, 200);
    // Centred: about as much ink on each side of the middle.
    EXPECT_NEAR(static_cast<double>(litLeft) / lit, 0.5, 0.15);
    EXPECT_EQ(Brightness(Pixel(5, 5)), 0);
    EXPECT_EQ(Brightness(Pixel(kWidth / 2, 10)), 0) << "a one-unit line stays well inside the picture";
}

} // namespace
