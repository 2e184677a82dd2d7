#include "app/HeadlessRun.h"

#include <cmath>
#include <iostream>

#include "app/GameScenes.h"
#include "app/HeadlessRace.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputModule.h"

namespace tolvex::app {

bool UsePlayerScript(engine::InputModule& input, const std::string& path) {
    auto script = engine::InputScript::Load(path);
    if (!script) {
        std::cerr << "tolvex: the input script '" << path << "' was refused (see the log above)" << std::endl;
        return false;
    }
    input.SetScript(std::move(*script));
    return true;
}

int RunHeadless(const Options& options, std::uint64_t seed, RunReport& report, nlohmann::ordered_json* built) {
    engine::World world;
    world.SetDrawn(false);
    InstallEngineModules(world);
    // Headless input reads no device: only the script, when there is one, presses keys.
    if (options.playerScript) {
        auto* input = world.GetModule<engine::InputModule>();
        if (!input) input = &world.AddModule(std::make_unique<engine::InputModule>());
        if (!UsePlayerScript(*input, *options.playerScript)) return 2;
    }
    const std::string first = options.scene.value_or(kStartScene);
    if (!LoadFirstScene(world, first)) {
        // The loader has said why, in one line of the log.
        if (options.reportPath) RunReport::Write(report.Build(first, seed, 0.0), *options.reportPath);
        return 1;
    }

    // The limit counts the loop's own frames, so a paused race (time scale 0) still ends and
    // the figure carries no rounding.
    const double limit = options.maxSeconds.value_or(kDefaultHeadlessSeconds);
    const auto frames = static_cast<long long>(std::ceil(limit / kHeadlessFrameSeconds - 1e-9));
    if (options.aiDifficulty) HeadlessRace::SetDifficulty(*options.aiDifficulty);
    HeadlessRace race(options.player == Options::Driver::Ai);
    long long frame = 0;
    while (!world.quitRequested() && frame < frames && !race.Over()) {
        world.Frame(kHeadlessFrameSeconds);
        ++frame;
        race.AfterFrame();
    }
    const double simulated = static_cast<double>(frame) * kHeadlessFrameSeconds;

    const auto result = report.Build(world.activeSceneName(), seed, simulated);
    if (built) *built = result;
    if (options.reportPath && !RunReport::Write(result, *options.reportPath)) return 1;
    return 0;
}

} // namespace tolvex::app
