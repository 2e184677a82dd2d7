#pragma once
// Scene files may name an object's layer. The physics layer table answers those names; the
// app installs it at start-up. Until then only "Default" (layer 0) is known by name.
#include <functional>
#include <string_view>

namespace engine {

// The layer index of a name, or -1 for a name the table does not know.
using LayerLookup = std::function<int(std::string_view name)>;

void SetSceneLayerLookup(LayerLookup lookup);
int SceneLayerByName(std::string_view name);

constexpr int kLayerCount = 32;

} // namespace engine
