#pragma once
// A 320x180 offscreen GL window with a world and its renderer, for tests that look at pixels.
// Skips the test (one line) where no GL context can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"

namespace rendertest {

struct Rgb {
    int r, g, b;
};

class GlFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;

    void SetUp() override {
        window = SharedWindow();
        if (!window) GTEST_SKIP() << "no GL context here: " << WindowError();
        engine::Screen::SetSize(window->width(), window->height());
        world = std::make_unique<engine::World>();
        renderer = &world->AddModule(std::make_unique<engine::Renderer>(window));
        renderer->swapBuffers = false;
    }

    void TearDown() override { world.reset(); }

    // One window for the whole test process, kept open to the end: each test gets a fresh
    // world and renderer but not the cost of a new GL context.
    static engine::Window* SharedWindow() {
        static engine::Window* shared = [] {
            if (!std::getenv("XDG_RUNTIME_DIR"))
                setenv("XDG_RUNTIME_DIR", std::filesystem::temp_directory_path().c_str(), 1);
            engine::WindowSettings settings;
            settings.width = kWidth;
            settings.height = kHeight;
            settings.vsync = false;
            settings.hidden = true;
            // SDL reads the driver when video starts; later child processes of the test must
            // not inherit it.
            const char* previous = std::getenv("SDL_VIDEODRIVER");
            const std::string saved = previous ? previous : "";
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            engine::Window* opened = engine::Window::Open(settings, WindowError()).release();
            if (previous) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
            else unsetenv("SDL_VIDEODRIVER");
            return opened;
        }();
        return shared;
    }
    static std::string& WindowError() {
        static std::string error;
        return error;
    }

    void Frame() { world->Frame(1.0 / 60.0); }

    // Pixel counted from the top left of the window.
    Rgb Pixel(int x, int y) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") is off the screen";
            return {-1, -1, -1};
        }
        if (pixels.empty()) pixels = window->ReadPixels();
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // The pixel where a camera sees a world point.
    Rgb PixelAt(const engine::Camera& camera, engine::Vector3 world) {
        const engine::Vector3 s = camera.WorldToScreenPoint(world);
        return Pixel(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y));
    }
    void Redraw() {
        pixels.clear();
        Frame();
    }

    engine::GameObject& Object(const std::string& name, engine::Vector3 position) {
        auto& o = world->CreateGameObject(name);
        o.transform().SetPosition(position);
        return o;
    }
    engine::MeshRenderer& Solid(engine::GameObject& o, std::shared_ptr<engine::Mesh> mesh, engine::Color color) {
        o.AddComponent<engine::MeshFilter>().sharedMesh = std::move(mesh);
        auto& r = o.AddComponent<engine::MeshRenderer>();
        auto m = std::make_shared<engine::Material>();
        m->color = color;
        r.SetSharedMaterial(m);
        return r;
    }
    engine::Camera& CameraAt(engine::Vector3 position, engine::Vector3 euler = {0, 0, 0}) {
        auto& o = Object("Camera", position);
        o.transform().SetEulerAngles(euler);
        return o.AddComponent<engine::Camera>();
    }
    engine::Light& Sun(engine::Vector3 euler) {
        auto& o = Object("Sun", {0, 10, 0});
        o.transform().SetEulerAngles(euler);
        return o.AddComponent<engine::Light>();
    }

    engine::Window* window = nullptr;
    std::unique_ptr<engine::World> world;
    engine::Renderer* renderer = nullptr;
    std::vector<std::uint8_t> pixels;
};

inline bool Reddish(Rgb c) { return c.r > 90 && c.r > 2 * c.g && c.r > 2 * c.b; }
inline bool Bluish(Rgb c) { return c.b > c.r + 20 && c.b > 60; }
inline bool Greyish(Rgb c) { return std::abs(c.r - c.g) < 20 && std::abs(c.g - c.b) < 20 && c.r > 30; }
inline int Brightness(Rgb c) { return c.r + c.g + c.b; }

inline std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << "(" << c.r << "," << c.g << "," << c.b << ")"; }

} // namespace rendertest
