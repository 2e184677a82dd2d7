/*
 * Searches the current World on each call for an enabled RenderSettings and falls back to one
 * static default object.
 */
#include "platform/render/RenderSettings.h"

#include "platform/core/World.h"

namespace engine {

const RenderSettings& RenderSettings::Active() {
    static const RenderSettings defaults;
    if (World* w = World::Current())
        for (RenderSettings* s : w->FindObjectsOfType<RenderSettings>())
            if (s->enabled()) return *s;
    return defaults;
}

} // namespace engine
