#include "app/GameScenes.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace tolvex::app {

void InstallEngineModules(engine::World&) {}

bool LoadFirstScene(engine::World&, const std::string& name) {
    engine::Log::Error("Scene '" + name + "' not found");
    return false;
}

} // namespace tolvex::app
