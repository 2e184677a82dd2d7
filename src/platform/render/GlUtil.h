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

} // namespace engine
