/*
 * Names resolve through one shared lookup; until one is installed, "Default" gives 0 and other
 * names give -1.
 */
#include "platform/scene/SceneLayers.h"

namespace engine {
namespace {
LayerLookup& Lookup() {
    static LayerLookup lookup;
    return lookup;
}
} // namespace

void SetSceneLayerLookup(LayerLookup lookup) { Lookup() = std::move(lookup); }

int SceneLayerByName(std::string_view name) {
    if (Lookup()) return Lookup()(name);
    return name == "Default" ? 0 : -1;
}

} // namespace engine
