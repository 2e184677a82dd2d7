/*
 * Checks that rendering components can be described in scene JSON: text is written to disk, read
 * back through SceneLoader, and the resulting objects are compared with what the text said. The
 * fixture registers the component types and points Resources at a temporary folder holding one
 * generated mesh, and both have to be in place before a load. Load and Find then carry a test from
 * JSON text to a typed component. A second test feeds in faulty values and looks for the matching
 * complaint in the error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ObjFile.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/RenderRegistration.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/TemplateStore.h"
#include "support/RunProgram.h"

using namespace engine;

namespace {

class RenderSceneFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The loader meets types such as "Camera" only as strings, so they must be registered
        // before the first Load.
        RegisterRenderTypes();
        // An ofstream does not create missing folders; without this step the mesh would silently
        // not be written.
        std::filesystem::create_directories(assets.path() / "meshes");
        std::ofstream(assets.path() / "meshes" / "wheel.obj") << ObjFile::Write(*MeshBuilder::Cylinder(0.3f, 0.2f, 8));
        // Mesh paths in the scenes, such as meshes/wheel.obj, are relative to this root.
        Resources::SetAssetRoot(assets.path().string());
    }
    // The root is static state that outlives the fixture, so it would otherwise go on naming this
    // test's folder in later tests.
    void TearDown() override { Resources::SetAssetRoot(""); }

    // Wraps the given object list in a scene and loads it from a real file. On failure the result
    // is empty and error holds the message. The template store is local, so the returned scene is
    // used after the store is gone.
    std::optional<LoadedScene> Load(const std::string& objects, std::string& error) {
        std::filesystem::create_directories(assets.path() / "scenes");
        const auto path = assets.path() / "scenes" / "Test.json";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the loader opens the path. Truncation lets one test call Load repeatedly with the
        // same file name.
        std::ofstream(path, std::ios::trunc) << R"({"scene": "Test", "objects": [)" + objects + "]}";
        TemplateStore templates(assets.path().string());
        return SceneLoader::Load(templates, path.string(), &error);
    }
    // Looks at root objects only, not at their children. Null means either that no root has the
    // name or that the first one with it lacks a T.
    template <typename T> T* Find(LoadedScene& scene, const std::string& name) {
        for (auto& root : scene.roots)
            if (root->name == name) return root->GetComponent<T>();
        return nullptr;
    }
    testsupport::TempDir assets;
};

TEST_F(RenderSceneFiles, EveryRenderingComponentTakesItsFieldsFromTheScene) {
    std::string error;
    // Two names tie the objects together: the camera introduces the texture "Minimap", which the
    // Car's second material refers to, and the Car introduces the material "Paint", which the
    // Wheel lists as a bare string.
    auto scene = Load(R"(
      {"name": "Minimap Camera", "components": [{"type": "Camera", "fields": {
         "depth": 2, "fieldOfView": 40, "clearFlags": "SolidColor", "backgroundColor": "#102030",
         "rect": [0.75, 0.75, 0.25, 0.25], "cullingMask": 5, "orthographic": true, "orthographicSize": 80,
         "targetTexture": {"name": "Minimap", "width": 128, "height": 128}}}]},
      {"name": "Car", "components": [
         {"type": "MeshFilter", "fields": {"sharedMesh": {"box": [1.8, 0.6, 4.2]}}},
         {"type": "MeshRenderer", "fields": {"castShadows": false, "sharedMaterials": [
            {"name": "Paint", "color": [1, 0, 0], "smoothness": 0.8},
            {"color": [0, 0, 0, 0.5], "transparent": true, "texture": {"renderTexture": "Minimap"}}]}}]},
      {"name": "Wheel", "components": [
         {"type": "MeshFilter", "fields": {"sharedMesh": "meshes/wheel.obj"}},
         {"type": "MeshRenderer", "fields": {"sharedMaterials": ["Paint"]}}]},
      {"name": "Sun", "components": [{"type": "Light", "fields": {"intensity": 1.2, "shadows": "Hard"}}]},
      {"name": "Look", "components": [{"type": "RenderSettings", "fields": {
         "fog": true, "fogMode": "ExponentialSquared", "fogDensity": 0.02, "skyTopColor": [0, 0, 1]}}]},
      {"name": "3DSpeedText", "components": [{"type": "TextMesh", "fields": {
         "text": "120", "anchor": "MiddleCenter", "characterSize": 0.2}}]}
    )", error);
    // An assertion, since everything below dereferences the scene.
    ASSERT_TRUE(scene) << error;

    Camera* cam = Find<Camera>(*scene, "Minimap Camera");
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    EXPECT_FLOAT_EQ(cam->rect.x, 0.75f);
    EXPECT_TRUE(cam->orthographic);
    ASSERT_TRUE(cam->targetTexture);
    EXPECT_EQ(cam->targetTexture->width(), 128);

    MeshRenderer* car = Find<MeshRenderer>(*scene, "Car");
    ASSERT_TRUE(car);
    // The size must hold before the materials are indexed.
    ASSERT_EQ(car->sharedMaterials.size(), 2u);
    EXPECT_FALSE(car->castShadows);
    EXPECT_FLOAT_EQ(car->sharedMaterials[0]->smoothness, 0.8f);
    EXPECT_TRUE(car->sharedMaterials[1]->transparent);
    // Compares pointers, not contents: two separate textures of 128 by 128 would fail here, and
    // the card would not show what the camera draws.
    EXPECT_EQ(car->sharedMaterials[1]->mainTexture, cam->targetTexture) << "one minimap texture, shared by name";
    // The box's third number, 4.2, is its length along z. The tolerance allows for rounding when
    // the bounds are worked out.
    EXPECT_NEAR(Find<MeshFilter>(*scene, "Car")->sharedMesh->bounds.size().z, 4.2f, 1e-5f);

    MeshRenderer* wheel = Find<MeshRenderer>(*scene, "Wheel");
    EXPECT_EQ(wheel->sharedMaterials[0], car->sharedMaterials[0]) << "a material named again is the same one";
    // SetUp passed 8 to Cylinder, and 32 triangles is four for each of those: the mesh came
    // through the OBJ file with nothing lost.
    EXPECT_EQ(Find<MeshFilter>(*scene, "Wheel")->sharedMesh->triangleCount(), 32);

    EXPECT_EQ(Find<Light>(*scene, "Sun")->shadows, LightShadows::Hard);
    EXPECT_EQ(Find<RenderSettings>(*scene, "Look")->fogMode, FogMode::ExponentialSquared);
    EXPECT_EQ(Find<TextMesh>(*scene, "3DSpeedText")->anchor, TextAnchor::MiddleCenter);

    // A template copy shares meshes and materials with its original.
    auto copy = World::Clone(*scene->roots[1]);
    // Index 1 is the Car, the second object in the scene text.
    EXPECT_EQ(copy->GetComponent<MeshRenderer>()->sharedMaterials[0], car->sharedMaterials[0]);
}

// Each row becomes the only component of an object called Thing, so the error can come from
// nowhere else.
TEST_F(RenderSceneFiles, BadRenderingValuesFailTheLoadNamingTheField) {
    struct Case {
        const char* components;
        // A fragment to be found in the message, not the whole of it.
        const char* expect;
    };
    const Case cases[] = {
        {R"({"type": "MeshFilter", "fields": {"sharedMesh": "meshes/none.obj"}})", "meshes/none.obj cannot be read"},
        {R"({"type": "MeshFilter", "fields": {"sharedMesh": "../outside.obj"}})", "inside the assets folder"},
        {R"({"type": "MeshFilter", "fields": {"sharedMesh": {"cone": 1}}})", "one of box, plane"},
        {R"({"type": "MeshFilter", "fields": {"sharedMesh": {"box": "big"}}})", "box"},
        {R"({"type": "MeshRenderer", "fields": {"sharedMaterials": [{"colour": [1, 0, 0]}]}})", "unknown material key \"colour\""},
        {R"({"type": "MeshRenderer", "fields": {"sharedMaterials": [{"texture": "textures/none.png"}]}})", "texture"},
        {R"({"type": "Camera", "fields": {"targetTexture": {"width": 0}}})", "1 to 8192"},
        {R"({"type": "Camera", "fields": {"clearFlags": "Sky"}})", "unknown value \"Sky\""},
    };
    // Collects what is logged while it is in scope, so it stands before the loop.
    LogCapture quiet;
    for (const Case& c : cases) {
        // Fresh for each row, so a message from the row before cannot satisfy the search.
        std::string error;
        EXPECT_FALSE(Load(std::string(R"({"name": "Thing", "components": [)") + c.components + "]}", error)) << c.components;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        // The file must be named as well as the fault; Test.json is the name Load writes.
        EXPECT_NE(error.find("Test.json"), std::string::npos) << error;
    }
}

} // namespace
