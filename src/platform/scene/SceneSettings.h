#pragma once
// Per-scene settings from a scene file's "settings" object. The scene manager holds the active
// scene's copy; engine modules read it when the scene is replaced.
#include "platform/core/Registry.h"

namespace engine {

struct SceneSettings {
    using IsRecord = void;
    // Ray casts and other physics queries hit trigger volumes.
    bool queriesHitTriggers = true;
};

// Reads the "settings" object; throws FieldError for an unknown key or a wrongly typed value.
void ReadSceneSettings(const Json& value, SceneSettings& out, ReadContext& ctx);

} // namespace engine
