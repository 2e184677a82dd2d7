#pragma once
#include <string>

namespace engine {
class World;
}

namespace tolvex::app {

// Points text resources and data files at the game's assets (TOLVEX_ASSETS or the checkout's).
void UseGameAssets();
// Adds the engine modules a run needs (scene loading; physics and the rest as they exist).
void InstallEngineModules(engine::World& world);
// Loads the named scene between frames. False (with an error in the log) when it cannot.
bool LoadFirstScene(engine::World& world, const std::string& name);

} // namespace tolvex::app
