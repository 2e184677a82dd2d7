#include "race/RaceManager.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "race/DataLoader.h"

namespace Tolvex {

void RaceManager::Awake() {
    instance = this;
    if (!loadRacePreferences) return;
    DataLoader* loader = gameObject().world()->FindObjectOfType<DataLoader>();
    if (!loader) {
        engine::Log::Warning("Add a DataLoader component to your scene to load race preferences!");
        return;
    }
    loader->LoadRacePreferences();
}

} // namespace Tolvex
