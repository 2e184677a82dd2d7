/*
 * Plays the game in a window at real time. The window comes first, then the world with its
 * modules, then the first scene, and the loop runs until the world, the window or the time limit
 * ends it. An empty result means that no window opened; otherwise the number tells how the run
 * ended: 2 for a player script that could not be used, 1 for a scene that did not load, 0 for a
 * normal end.
 */
#include "app/WindowedRun.h"

#include <chrono>
#include <cstdio>
#include <iostream>

#include "app/GameScenes.h"
#include "app/HeadlessRace.h"
#include "app/HeadlessRun.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace tolvex::app {
namespace {

// The first frames build shaders and fill caches; they say nothing of the steady frame time.
constexpr double kFrameStatsWarmUp = 2.0;

void PrintFrameStats(const engine::FrameTimings& t, const engine::Window& window) {
    // Without frames there is no mean, and the division below would be by zero.
    if (t.frames == 0) return;
    // Turns summed seconds into mean milliseconds: 3 s over 200 frames gives a factor of 5, so 15
    // ms per frame.
    const double ms = 1000.0 / static_cast<double>(t.frames);
    std::printf("Frame time at %dx%d over %lld frames: %.2f ms (input %.2f, logic %.2f, physics %.2f, drawing %.2f)\n",
                window.width(), window.height(), t.frames, t.total() * ms, t.input * ms, t.logic * ms,
                t.physics * ms, t.render * ms);
}

} // namespace

std::optional<int> RunWindowed(const Options& options) {
    std::string error;
    // Declared before the world, the window is destroyed after it; the event listener and the
    // renderer in the world both refer to it.
    std::unique_ptr<engine::Window> window = engine::Window::Open(engine::WindowSettings{}, error);
    if (!window) {
        std::cout << "No game window (" << error << "): running the headless demo instead." << std::endl;
        return std::nullopt;
    }
    UseGameAssets();
    engine::World world;
    engine::InputModule::Options inputOptions;
    inputOptions.pollDevices = true;
    auto& input = world.AddModule(std::make_unique<engine::InputModule>(inputOptions));
    input.SetEventListener([&window](const SDL_Event& e) { window->HandleEvent(e); });
    if (options.playerScript && !UsePlayerScript(input, *options.playerScript)) return 2;
    InstallEngineModules(world);
    world.AddModule(std::make_unique<engine::AudioModule>());
    auto& renderer = world.AddModule(std::make_unique<engine::Renderer>(window.get()));
    bool screenshotPending = options.screenshotPath.has_value();

    const std::string first = options.scene.value_or(kStartScene);
    if (!LoadFirstScene(world, first)) return 1;
    if (options.aiDifficulty) HeadlessRace::SetDifficulty(*options.aiDifficulty);

    using Clock = std::chrono::steady_clock;
    // The clock starts after loading, so the first frame's step does not include the load time.
    auto last = Clock::now();
    const double stopAt = options.maxSeconds.value_or(0.0);
    // The hand-over is tried after each frame until HandPlayerToAi reports success, then no more.
    bool aiPending = options.player == Options::Driver::Ai;
    bool statsWarm = false;
    while (!world.quitRequested() && !window->closeRequested()) {
        const auto now = Clock::now();
        const double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        // F11 (full screen) and F12 / Print Screen (screenshot) are the window's own: the input
        // module hands it every event.
        world.Frame(dt);
        if (aiPending) aiPending = !HeadlessRace::HandPlayerToAi();
        const double elapsed = world.time().unscaledTime;
        // Clears the timings once, so the printed means leave out the warm-up; a run that ends
        // sooner keeps its early frames.
        if (!statsWarm && elapsed >= kFrameStatsWarmUp) {
            world.timings().Reset();
            statsWarm = true;
        }
        if (screenshotPending && elapsed >= options.screenshotAt) {
            renderer.RequestScreenshot(*options.screenshotPath); // saved with the next frame
            screenshotPending = false;
        }
        // A limit of 0, also used when none was given, means no limit.
        if (stopAt > 0 && elapsed >= stopAt) break;
    }
    if (options.frameStats) PrintFrameStats(world.timings(), *window);
    return 0;
}

} // namespace tolvex::app
