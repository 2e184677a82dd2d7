#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlFixture.h"

using namespace engine;
using namespace rendertest;

namespace {

// Notes which camera was drawing each time it was told its object is about to be drawn.
struct DrawProbe : Component {
    std::vector<std::string> seenBy;
    void OnWillRenderObject() override { seenBy.push_back(Camera::current() ? Camera::current()->name() : "none"); }
};

// Draws a second camera from inside the callback, as a mirror does.
struct NestedDraw : Component {
    Ref<Camera> extra;
    int calls = 0;
    void OnWillRenderObject() override {
        ++calls;
        if (extra) extra->Render();
    }
};

using RenderCallbacks = GlFixture;

TEST_F(RenderCallbacks, ObjectsAboutToBeDrawnHearOncePerCameraThatSeesThem) {
    auto& ahead = Object("Ahead", {0, 0, 10});
    Solid(ahead, MeshBuilder::Box({1, 1, 1}), Color(1, 1, 1, 1));
    auto& aheadProbe = ahead.AddComponent<DrawProbe>();
    auto& behind = Object("Behind", {0, 0, -10});
    Solid(behind, MeshBuilder::Box({1, 1, 1}), Color(1, 1, 1, 1));
    auto& behindProbe = behind.AddComponent<DrawProbe>();

    Camera& second = CameraAt({0, 0, 0});
    second.gameObject().name = "Second";
    second.depth = 5;
    Camera& first = CameraAt({0, 0, 0});
    first.gameObject().name = "First";
    first.depth = -1;

    std::vector<std::string> hooked;
    const int hook = Camera::AddPreRenderHook([&](Camera& c) { hooked.push_back(c.name()); });
    Frame();
    Camera::RemovePreRenderHook(hook);
    Frame();

    EXPECT_EQ(hooked, (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(aheadProbe.seenBy, (std::vector<std::string>{"First", "Second", "First", "Second"}));
    EXPECT_TRUE(behindProbe.seenBy.empty());
    EXPECT_TRUE(ahead.GetComponent<MeshRenderer>()->isVisible());
    EXPECT_FALSE(behind.GetComponent<MeshRenderer>()->isVisible());
    EXPECT_EQ(Camera::current(), nullptr);
}

TEST_F(RenderCallbacks, ACameraDrawnFromTheCallbackLeavesTheOuterViewIntact) {
    auto target = std::make_shared<RenderTexture>(32, 32);
    Camera& mirror = CameraAt({0, 50, 0}, {90, 0, 0});
    mirror.targetTexture = target;
    mirror.clearFlags = CameraClearFlags::SolidColor;
    mirror.backgroundColor = Color(0, 0, 1, 1);
    mirror.SetEnabled(false); // draws only on request

    auto& surface = Object("Surface", {0, 0, 6});
    Solid(surface, MeshBuilder::Box({2, 2, 2}), Color(1, 0, 0, 1)).sharedMaterial()->unlit = true;
    auto& nested = surface.AddComponent<NestedDraw>();
    nested.extra = &mirror;
    Camera& main = CameraAt({0, 0, 0});
    main.clearFlags = CameraClearFlags::SolidColor;
    main.backgroundColor = Color(0, 1, 0, 1);
    Frame();

    // The mirror camera sees the surface too and asks again; the nesting limit ends it.
    EXPECT_GE(nested.calls, 2);
    EXPECT_LE(nested.calls, 8);
    EXPECT_EQ(target->ReadPixels()[2], 255); // the mirror drew into its texture
    const Rgb centre = Pixel(kWidth / 2, kHeight / 2), edge = Pixel(2, 2);
    EXPECT_TRUE(Reddish(centre)) << centre;
    EXPECT_EQ(edge.g, 255) << edge;
}

} // namespace
