// What the UI module draws over the cameras: widgets in their laid-out rectangles, later ones on
// top, turned images, and an image showing what a camera renders into a named texture.
#include <gtest/gtest.h>

#include "platform/render/GlFixture.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/UiRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiModule.h"

using namespace engine;
using namespace rendertest;

namespace {

class UiWidgetDrawing : public GlFixture {
protected:
    // The base SetUp may skip the test, and a skip there does not leave this function, so the
    // skipped state is checked before the window is used. The canvas takes the window's own size
    // as its reference, which makes one layout unit one pixel: the tests can read pixels at the
    // very coordinates they give to Box.
    void SetUp() override {
        GlFixture::SetUp();
        if (IsSkipped()) return;
        std::string error;
        drawer = UiRenderer::Create(*window, error);
        ASSERT_TRUE(drawer) << error;
        module = &world->AddModule(std::make_unique<ui::UiModule>());
        // The renderer calls back into the module on each redraw, through raw pointers held by
        // this fixture. The world owns the module, so the pointer is good only until TearDown
        // resets the world.
        drawer->Attach(*renderer, [this](UiRenderer& u) { module->Draw(*world, u); });
        Camera& c = CameraAt({0, 0, 0});
        c.clearFlags = CameraClearFlags::SolidColor;
        c.backgroundColor = Color(0, 0, 0, 1);
        canvas = &world->CreateGameObject("Canvas");
        canvas->AddComponent<ui::Canvas>().referenceResolution = Vector2(kWidth, kHeight);
    }
    void TearDown() override {
        world.reset(); // the overlay goes with the renderer, before the drawer
        drawer.reset();
    }
    // Anchored to the canvas's top left corner. With the default pivot, pos is the box's own top
    // left corner; another pivot puts that point of the box at pos instead.
    ui::Image& Box(const std::string& name, Vector2 pos, Vector2 size, Color color, Vector2 pivot = {0, 0}) {
        GameObject& o = world->CreateGameObject(name, &canvas->transform());
        auto& rt = o.AddComponent<ui::RectTransform>();
        rt.SetAnchor({0, 0});
        rt.pivot = pivot;
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        auto& image = o.AddComponent<ui::Image>();
        image.color = color;
        return image;
    }

    std::unique_ptr<UiRenderer> drawer;
    ui::UiModule* module = nullptr;
    GameObject* canvas = nullptr;
};

// Red covers x 10 to 70 and Blue x 40 to 100, so x 50 lies in both and must show the later one.
// The half-filled bar starts at 200 and is 100 wide: it is lit up to 250, which leaves 240 bright
// and 280 black.
TEST_F(UiWidgetDrawing, WidgetsDrawInTheirRectsLaterSiblingsOnTopInactiveNotAtAll) {
    Box("Red", {10, 10}, {60, 30}, Color(1, 0, 0, 1));
    Box("Blue", {40, 10}, {60, 30}, Color(0, 0, 1, 1));
    Box("Hidden", {200, 100}, {40, 40}, Color(0, 1, 0, 1)).gameObject().SetActive(false);
    ui::Image& half = Box("Bar", {200, 10}, {100, 20}, Color(1, 1, 1, 1));
    half.SetFillAmount(0.5f);
    Redraw();
    EXPECT_TRUE(Reddish(Pixel(20, 20))) << Pixel(20, 20);
    EXPECT_TRUE(Bluish(Pixel(50, 20))) << Pixel(50, 20); // over the red one
    EXPECT_EQ(Brightness(Pixel(220, 120)), 0);
    EXPECT_GT(Brightness(Pixel(240, 20)), 600);
    EXPECT_EQ(Brightness(Pixel(280, 20)), 0); // past the fill
}

// The pivot is the middle of the right edge, so at rest the needle covers x 100 to 160 and y 87 to
// 93. After the turn it covers x 157 to 163 and y 90 to 150: (120, 90) goes black and (160, 130)
// turns red.
TEST_F(UiWidgetDrawing, AnImageTurnsAboutItsPivotByItsObjectsAngle) {
    // Points left from (160, 90) at rest; turned 90 degrees counter-clockwise it points down.
    ui::Image& needle = Box("Needle", {160, 90}, {60, 6}, Color(1, 0, 0, 1), {1, 0.5f});
    Redraw();
    EXPECT_TRUE(Reddish(Pixel(120, 90)));
    needle.transform().SetLocalEulerAngles({0, 0, 90});
    Redraw();
    EXPECT_EQ(Brightness(Pixel(120, 90)), 0);
    EXPECT_TRUE(Reddish(Pixel(160, 130))) << Pixel(160, 130);
}

// The second camera draws nothing but its green clear colour into the texture. The image is white,
// so it leaves that colour as it is, and the pixel read is the centre of the box: (100 + 40, 60 +
// 40).
TEST_F(UiWidgetDrawing, AnImageShowsWhatACameraRendersIntoANamedTexture) {
    auto target = RenderTexture::Named("UiTestView", 32, 32);
    Camera& view = CameraAt({0, 50, 0});
    view.targetTexture = target;
    view.clearFlags = CameraClearFlags::SolidColor;
    view.backgroundColor = Color(0, 1, 0, 1);
    Box("View", {100, 60}, {80, 80}, Color(1, 1, 1, 1)).texture = target;
    Redraw();
    const Rgb c = Pixel(140, 100);
    EXPECT_GT(c.g, 200) << c;
    EXPECT_LT(c.r + c.b, 40) << c;
}

TEST_F(UiWidgetDrawing, TextLandsInItsBoxAtItsSize) {
    GameObject& o = world->CreateGameObject("Label", &canvas->transform());
    auto& rt = o.AddComponent<ui::RectTransform>();
    rt.SetAnchor({1, 1}); // bottom right corner
    rt.anchoredPosition = {-10, -10};
    rt.sizeDelta = {120, 40};
    auto& t = o.AddComponent<ui::Text>();
    t.text = "LAP 2/3";
    t.fontSize = 30;
    t.alignment = TextAnchor::MiddleRight;
    Redraw();
    int ink = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The box in window pixels, for a 320 by 180 window: its right edge is at 320 - 10 =
            // 310 and its left at 310 - 120 = 190; its bottom is at 180 - 10 = 170 and its top at
            // 170 - 40 = 130.
            const bool in = x >= 190 && x < 310 && y >= 130 && y < 170;
            (in ? ink : outside) += Brightness(Pixel(x, y)) > 300;
        }
    EXPECT_GT(ink, 100);
    EXPECT_EQ(outside, 0);
}

} // namespace
