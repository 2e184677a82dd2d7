/*
 * Reads back pixels, sets texture sampling and brackets driver draws for the leak checker. The
 * first two act on whichever framebuffer or 2D texture is bound at the time, so the caller binds
 * it first, with a GL context current.
 */
#include "platform/render/GlUtil.h"

#include <cstring>

#include <epoxy/gl.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace engine {

std::vector<std::uint8_t> ReadBoundFramebuffer(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> raw(row * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    std::vector<std::uint8_t> out(raw.size());
    // The last row GL returns becomes the first: with height 3, output row 0 comes from raw row 2.
    for (int y = 0; y < height; ++y) std::memcpy(&out[y * row], &raw[(height - 1 - y) * row], row);
    return out;
}

void ApplyTextureSampling(FilterMode filter, TextureWrapMode wrap, bool mipmaps) {
    const GLint mag = filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    // Point filtering ignores `mipmaps`. With linear filtering, pass true only when the mip levels
    // exist, since GL treats a texture with missing levels as incomplete.
    const GLint min = filter == FilterMode::Point ? GL_NEAREST : mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    const GLint w = wrap == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
}

#if defined(__SANITIZE_ADDRESS__)
DriverDrawScope::DriverDrawScope() { __lsan_disable(); }
DriverDrawScope::~DriverDrawScope() { __lsan_enable(); }
#else
DriverDrawScope::DriverDrawScope() = default;
DriverDrawScope::~DriverDrawScope() = default;
#endif

} // namespace engine
