#include "app/HeadlessRun.h"

#include <iostream>

#include "app/GameScenes.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace tolvex::app {

int RunHeadless(const Options& options, std::uint64_t seed, RunReport& report) {
    engine::World world;
    InstallEngineModules(world);
    const std::string first = options.scene.value_or(kStartScene);
    if (!LoadFirstScene(world, first)) {
        std::cerr << "tolvex: the scene '" << first << "' could not be loaded (see the log above)" << std::endl;
        if (options.reportPath) RunReport::Write(report.Build(first, seed, 0.0), *options.reportPath);
        return 1;
    }

    const double limit = options.maxSeconds.value_or(kDefaultHeadlessSeconds);
    // The limit is on the loop's own clock, so a paused race (time scale 0) still ends.
    while (!world.quitRequested() && world.time().unscaledTime + 1e-9 < limit) world.Frame(kHeadlessFrameSeconds);

    if (options.reportPath) {
        const auto built = report.Build(world.activeSceneName(), seed, world.time().unscaledTime);
        if (!RunReport::Write(built, *options.reportPath)) return 1;
    }
    return 0;
}

} // namespace tolvex::app
