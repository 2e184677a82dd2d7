// Frame time of the renderer at 1280x720 on whatever GL the machine has (Mesa's llvmpipe here):
// a track-sized ground, trackside props and eight cars made of boxes and wheels, lit by a sun
// with shadows. Runs offscreen unless SDL_VIDEODRIVER says otherwise.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

using namespace engine;

namespace {

// Each call makes a new material, so even objects of the same colour do not share one.
std::shared_ptr<Material> Paint(Color c) {
    auto m = std::make_shared<Material>();
    m->color = c;
    return m;
}

// The position is local to the parent, or a world position when there is none. The mesh is held by
// shared pointer, so many objects can use the same one, while the returned reference belongs to
// the world.
MeshRenderer& Place(World& world, const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                    Vector3 at, Transform* parent = nullptr) {
    auto& o = world.CreateGameObject(name, parent);
    o.transform().SetLocalPosition(at);
    o.AddComponent<MeshFilter>().sharedMesh = std::move(mesh);
    auto& r = o.AddComponent<MeshRenderer>();
    r.SetSharedMaterial(std::move(material));
    return r;
}

// Returns the triangle count of the scene.
int BuildScene(World& world) {
    auto& settings = world.CreateGameObject("Settings").AddComponent<RenderSettings>();
    settings.fog = true;
    auto& sun = world.CreateGameObject("Sun");
    sun.transform().SetEulerAngles({45, 30, 0});
    sun.AddComponent<Light>();
    auto& cam = world.CreateGameObject("Camera");
    cam.transform().SetPosition({0, 3, -8});
    cam.transform().SetEulerAngles({12, 0, 0});
    // The furthest tree stands at z = -20 + 49 * 9 = 421, about 429 m from the camera, so the far
    // plane at 600 does not cut it off.
    cam.AddComponent<Camera>().farClipPlane = 600;

    // Counts each placed copy, not each distinct mesh, so it must be raised beside every Place
    // call to stay true.
    int triangles = 0;
    auto ground = MeshBuilder::Plane(400, 400, 100, 100);
    // Flat ground only receives shadows, as on a real track.
    Place(world, "Ground", ground, Paint({0.3f, 0.5f, 0.25f, 1}), {0, 0, 0}).castShadows = false;
    triangles += ground->triangleCount();
    auto road = MeshBuilder::Plane(12, 400, 4, 100);
    // The road is raised 2 cm above the ground, since two surfaces at the same height would
    // flicker through each other in the depth test.
    Place(world, "Road", road, Paint({0.35f, 0.35f, 0.37f, 1}), {0, 0.02f, 0}).castShadows = false;
    triangles += road->triangleCount();
    auto tree = MeshBuilder::Sphere(2.5f, 24, 12);
    auto trunk = MeshBuilder::Cylinder(0.3f, 3, 12);
    for (int i = 0; i < 50; ++i) {
        // Trees alternate sides every 9 m, with a sideways shift of 0 to 4 m: tree 0 is at x =
        // -12, z = -20 and tree 7 at x = 12 + 2 = 14, z = 43.
        const float z = -20.0f + static_cast<float>(i) * 9.0f, x = (i % 2 ? 12.0f : -12.0f) + static_cast<float>(i % 5);
        Place(world, "Tree", tree, Paint({0.15f, 0.4f, 0.12f, 1}), {x, 4.5f, z});
        triangles += tree->triangleCount();
    }
    auto body = MeshBuilder::Box({1.8f, 0.6f, 4.2f});
    auto cabin = MeshBuilder::Box({1.5f, 0.5f, 2.0f});
    auto wheel = MeshBuilder::Cylinder(0.34f, 0.25f, 20);
    // Each car is six renderers: body, cabin and four wheels. With the ground, the road and 50
    // trees the scene has 2 + 50 + 8 * 6 = 100.
    for (int i = 0; i < 8; ++i) {
        auto& car = world.CreateGameObject("Car");
        car.transform().SetPosition({(i % 2 ? 2.5f : -2.5f), 0.0f, 4.0f + static_cast<float>(i) * 7.0f});
        // Green rises by 0.1 per car, from 0.1 to 0.8, so each body has its own colour.
        Place(world, "Body", body, Paint({0.8f, 0.1f + 0.1f * static_cast<float>(i), 0.1f, 1}), {0, 0.65f, 0}, &car.transform());
        Place(world, "Cabin", cabin, Paint({0.2f, 0.25f, 0.3f, 1}), {0, 1.2f, -0.3f}, &car.transform());
        triangles += body->triangleCount() + cabin->triangleCount();
        for (float wx : {-0.9f, 0.9f})
            for (float wz : {-1.4f, 1.4f}) {
                // Offsets are from the car's origin: the first wheel of car 0, which stands at
                // (-2.5, 0, 4), ends up at (-3.4, 0.34, 2.6).
                Place(world, "Wheel", wheel, Paint({0.05f, 0.05f, 0.05f, 1}), {wx, 0.34f, wz}, &car.transform());
                triangles += wheel->triangleCount();
            }
    }
    return triangles;
}

void BM_RenderFrame1280x720(benchmark::State& state) {
    // The final 0 keeps a driver that is already set in the environment. Both variables have to be
    // in place before the window is opened, as SDL reads them when it starts its video.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", std::filesystem::temp_directory_path().c_str(), 1);
    WindowSettings settings;
    // With vsync on, a frame would wait for the display and the timer would measure the refresh
    // rate.
    settings.vsync = false;
    settings.hidden = true;
    std::string error;
    auto window = Window::Open(settings, error);
    if (!window) {
        // Without a GL context the benchmark is reported as an error and left before its loop
        // starts.
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    {
        // The inner block destroys the world and its renderer before the window, which the
        // renderer uses through a plain pointer.
        World world;
        auto& renderer = world.AddModule(std::make_unique<Renderer>(window.get()));
        renderer.shadowDistance = static_cast<float>(state.range(0));
        renderer.shadowResolution = static_cast<int>(state.range(1));
        const int triangles = BuildScene(world);
        world.Frame(1.0 / 60.0); // shaders and uploads happen once, outside the timing
        // Waits for the warm-up frame's GL work, which would otherwise spill into the first timed
        // frame.
        glFinish();
        for (auto _ : state) {
            world.Frame(1.0 / 60.0);
            // GL calls may return before the drawing is done; waiting here charges each frame with
            // its full cost.
            glFinish();
        }
        state.counters["scene_triangles"] = triangles;
        // These figures come from the last frame alone, which can stand for the others because
        // nothing in the scene moves.
        state.counters["drawn_triangles"] = renderer.lastFrameStats().triangles;
        state.counters["draw_calls"] = renderer.lastFrameStats().drawCalls;
        state.counters["shadow_casters"] = renderer.lastFrameStats().shadowCasters;
        // Frames divided by elapsed time; since the benchmark is registered with UseRealTime, that
        // is wall-clock time.
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
}

} // namespace

// Arguments: shadow distance in metres (0 turns shadows off), shadow map size.
BENCHMARK(BM_RenderFrame1280x720)
    ->Args({0, 1024})
    ->Args({80, 1024})
    ->Args({80, 2048})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
