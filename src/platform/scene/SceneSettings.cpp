#include "platform/scene/SceneSettings.h"

namespace engine {

void ReadSceneSettings(const Json& value, SceneSettings& out, ReadContext& ctx) {
    // Registered on first use, so that no static initialiser has to survive the linker.
    static const TypeInfo& info = []() -> const TypeInfo& {
        Registry::Get().Record<SceneSettings>("SceneSettings").Field("queriesHitTriggers", &SceneSettings::queriesHitTriggers);
        return *Registry::Get().Find(typeid(SceneSettings));
    }();
    ReadRecord(info, &out, value, ctx);
}

} // namespace engine
