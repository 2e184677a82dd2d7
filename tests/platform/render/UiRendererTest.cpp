/*
 * Draws user interface elements over a black camera picture and reads the pixels back. DrawUi is
 * the path the tests share: it attaches a callback as an overlay, redraws, and takes the overlay
 * off again, leaving the finished picture for Pixel and InkIn. Coordinates are window pixels
 * counted from the top left.
 */
#include <gtest/gtest.h>

#include "GlFixture.h"
#include "platform/render/Texture2D.h"
#include "platform/render/UiRenderer.h"

using namespace engine;
using namespace rendertest;

namespace {

class UiDrawing : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (IsSkipped()) return;
        std::string error;
        ui = UiRenderer::Create(*window, error);
        ASSERT_TRUE(ui) << error;
        Camera& c = CameraAt({0, 0, 0});
        c.clearFlags = CameraClearFlags::SolidColor;
        c.backgroundColor = Color(0, 0, 0, 1);
    }
    void TearDown() override {
        // The UI renderer was created from the window, so it goes before the base class takes down
        // what it owns.
        ui.reset();
        GlFixture::TearDown();
    }
    // Draws one frame with `draw` as the UI.
    void DrawUi(std::function<void(UiRenderer&)> draw) {
        const int id = ui->Attach(*renderer, std::move(draw));
        Redraw();
        // Without the removal, the drawing of one call would show up again in the next, which
        // would spoil the loop over fill cases.
        renderer->RemoveOverlay(id);
    }
    // Counts bright pixels. The right and bottom limits are excluded, so neighbouring areas can be
    // added without counting a pixel twice.
    int InkIn(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Brightness(Pixel(x, y)) > 300;
        return n;
    }
    std::unique_ptr<UiRenderer> ui;
};

TEST_F(UiDrawing, RectanglesAndTextLandInTheirBoxesOverTheCameras) {
    DrawUi([](UiRenderer& u) {
        u.DrawRect({10, 10, 40, 20}, Color(0, 0, 1, 1));
        u.DrawText("LAP 2/3", {100, 100, 200, 40}, 30, Color(1, 1, 1, 1), TextAnchor::MiddleCenter);
    });
    // The rectangle is x, y, width, height: it covers x from 10 to 50, so 30 is inside and 55 is
    // just past it.
    EXPECT_EQ(Pixel(30, 20).b, 255);
    EXPECT_EQ(Pixel(55, 20).b, 0);
    EXPECT_GT(InkIn(100, 100, 300, 140), 150);
    // The bands directly above and below the text box, 100 to 140. The first starts at 40, clear
    // of the blue rectangle that ends at 30.
    EXPECT_EQ(InkIn(0, 40, 320, 100) + InkIn(0, 140, 320, 180), 0);
    // Centred in the box: ink on both sides of its middle.
    EXPECT_GT(InkIn(100, 100, 200, 140), 50);
    EXPECT_GT(InkIn(200, 100, 300, 140), 50);
    EXPECT_GT(ui->MeasureText("LAP 2/3", 30).x, ui->MeasureText("LAP", 30).x);
}

TEST_F(UiDrawing, LongTextWrapsInsideItsBoxAndBadBytesAreHarmless) {
    // The last two bytes cannot occur in valid UTF-8.
    const std::string text = "WRONG WAY TURN AROUND \xff\xfe";
    DrawUi([&](UiRenderer& u) { u.DrawText(text, {10, 10, 90, 160}, 20, Color(1, 1, 1, 1), TextAnchor::UpperLeft, true); });
    // The box starts at 10 and is 90 wide, so 100 is the first column outside it.
    EXPECT_EQ(InkIn(100, 0, 320, 180), 0) << "no line runs past the box";
    EXPECT_GT(InkIn(10, 50, 100, 100), 0) << "the text went on to further lines";
}

TEST_F(UiDrawing, ImagesFillByAmountFromTheirOrigin) {
    auto red = std::make_shared<Texture2D>(4, 4, Color(1, 0, 0, 1));
    struct Case {
        UiFill fill;
        bool topLeft, topRight, bottomLeft, bottomRight; // quarter filled?
    };
    // Origin 0 is the left or bottom edge, and 1 the right. For Radial360, origin 2 starts at the
    // top and the last flag means clockwise: a quarter turn fills the top right only, while three
    // quarters the other way fill all but the top right.
    const Case cases[] = {
        {{UiFillMethod::Horizontal, 0.5f, 0}, true, false, true, false},
        {{UiFillMethod::Horizontal, 0.5f, 1}, false, true, false, true},
        {{UiFillMethod::Vertical, 0.5f, 0}, false, false, true, true},
        {{UiFillMethod::Radial360, 0.25f, 2, true}, false, true, false, false},
        {{UiFillMethod::Radial360, 0.75f, 2, false}, true, false, true, true},
        {{UiFillMethod::Horizontal, 0.0f, 0}, false, false, false, false},
    };
    for (const Case& c : cases) {
        DrawUi([&](UiRenderer& u) { u.DrawImage(red.get(), {100, 40, 100, 100}, Color(1, 1, 1, 1), c.fill); });
        auto filled = [&](int x, int y) { return Pixel(x, y).r > 200; };
        SCOPED_TRACE(static_cast<int>(c.fill.method) * 10 + c.fill.origin);
        // The image spans 100 to 200 across and 40 to 140 down, so these four points are the
        // middles of its quarters.
        EXPECT_EQ(filled(125, 65), c.topLeft);
        EXPECT_EQ(filled(175, 65), c.topRight);
        EXPECT_EQ(filled(125, 115), c.bottomLeft);
        EXPECT_EQ(filled(175, 115), c.bottomRight);
    }
}

TEST_F(UiDrawing, ARenderTextureShowsTheRightWayUp) {
    // The minimap: a camera draws red above blue into a texture; the UI shows it in a corner.
    auto target = std::make_shared<RenderTexture>(32, 32);
    Camera& mapCamera = CameraAt({0, 0, -10});
    mapCamera.targetTexture = target;
    mapCamera.clearFlags = CameraClearFlags::SolidColor;
    mapCamera.backgroundColor = Color(0, 0, 1, 1);
    mapCamera.depth = -5;
    // Centred at y 5 and 10 high, the box reaches from 0 to 10. Its lower edge is level with the
    // camera, so red fills the upper half only.
    Solid(Object("Top", {0, 5, 0}), MeshBuilder::Box({40, 10, 1}), Color(1, 0, 0, 1)).sharedMaterial()->unlit = true;
    DrawUi([&](UiRenderer& u) { u.DrawImage(target.get(), {200, 20, 100, 100}); });
    // The image covers y from 20 to 120; these rows lie 5 pixels inside its top and bottom edges.
    const Rgb top = Pixel(250, 25), bottom = Pixel(250, 115);
    EXPECT_GT(top.r, 200) << top;
    EXPECT_GT(bottom.b, 200) << bottom;
}

} // namespace
