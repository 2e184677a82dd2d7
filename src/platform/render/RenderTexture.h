#pragma once
// An offscreen colour and depth target that a camera draws into and that materials and UI images
// sample (the minimap, mirror reflections). The GPU side is made at first use and again after a
// size change.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/GpuContext.h"
#include "platform/render/Texture.h"

namespace engine {

class RenderTexture final : public Texture {
public:
    // Sizes are clamped to [1, 8192]; `depth` is the depth buffer's bits (0, 16 or 24).
    RenderTexture(int width, int height, int depth = 24);
    ~RenderTexture() override;

    // The one texture of this name, made at `width`×`height` on first request; the scene and
    // the UI reach the same minimap target through it. Kept only while something holds it.
    static std::shared_ptr<RenderTexture> Named(const std::string& name, int width, int height, int depth = 24);

    int width() const override { return width_; }
    int height() const override { return height_; }
    int depth() const { return depth_; }
    void SetSize(int width, int height);
    bool isPowerOfTwo = false;

    bool Create();
    void Release();
    bool IsCreated() const { return fbo_.Valid(); }

    unsigned NativeHandle() override;
    // Binds the framebuffer for drawing (creating it if needed); false when it cannot be made.
    bool BindForDrawing();
    // RGBA, rows from the top down.
    std::vector<std::uint8_t> ReadPixels();

private:
    int width_;
    int height_;
    int depth_;
    GpuHandle fbo_;
    GpuHandle color_;
    GpuHandle depthBuffer_;
    FilterMode madeFilter_ = FilterMode::Bilinear;
    TextureWrapMode madeWrap_ = TextureWrapMode::Clamp;
};

} // namespace engine
