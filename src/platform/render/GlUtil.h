#pragma once
// Small GL chores shared by the textures, the window and the renderer.
#include <cstdint>
#include <vector>

#include "platform/render/Texture.h"

namespace engine {

// RGBA pixels of the bound read framebuffer, rows from the top down (GL gives them bottom up).
std::vector<std::uint8_t> ReadBoundFramebuffer(int width, int height);

// Filtering and wrapping of the bound 2D texture.
void ApplyTextureSampling(FilterMode filter, TextureWrapMode wrap, bool mipmaps);

// Held around GL draw calls. Mesa (22.3) keeps two blocks from a context's first draw past the
// context's end; in sanitizer builds the leak checker looks away while the driver draws, so that
// it keeps watching the game's own memory. Nothing in other builds.
class DriverDrawScope {
public:
    DriverDrawScope();
    ~DriverDrawScope();
    DriverDrawScope(const DriverDrawScope&) = delete;
    DriverDrawScope& operator=(const DriverDrawScope&) = delete;
};

} // namespace engine
