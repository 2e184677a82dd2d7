#pragma once
// An RGBA image kept in memory and uploaded to the GPU when first sampled (and again after
// Apply). Pixel (0,0) is the bottom-left one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Mathf.h"
#include "platform/render/GpuContext.h"
#include "platform/render/Texture.h"

namespace engine {

class Texture2D final : public Texture {
public:
    // Sizes are clamped to [1, 8192] so that a bad scene value cannot ask for gigabytes.
    Texture2D(int width, int height, Color fill = Color(1, 1, 1, 1));
    ~Texture2D() override;

    // `rgba` holds width × height × 4 bytes, rows from the top of the image down (as image files
    // and generators write them). Null with `error` set when the size does not match.
    static std::shared_ptr<Texture2D> FromPixels(int width, int height, const std::vector<std::uint8_t>& rgba,
                                                 std::string& error);
    // A PNG (or any format the image reader knows) from a file path.
    static std::shared_ptr<Texture2D> Load(const std::string& path, std::string& error);
    // An image under the asset root ("textures/road.png"), loaded once and shared while in use;
    // null with `error` set when it cannot be read or leaves the assets folder.
    static std::shared_ptr<Texture2D> LoadAsset(const std::string& relativePath, std::string& error);

    int width() const override { return width_; }
    int height() const override { return height_; }
    Color GetPixel(int x, int y) const; // clamped to the image
    void SetPixel(int x, int y, Color c); // ignored outside the image
    // Sends changed pixels to the GPU at the next use.
    void Apply() { dirty_ = true; }
    // Bottom row first.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    unsigned NativeHandle() override;

private:
    int width_ = 1;
    int height_ = 1;
    std::vector<std::uint8_t> pixels_;
    GpuHandle gpu_;
    bool dirty_ = true;
    FilterMode uploadedFilter_ = FilterMode::Bilinear;
    TextureWrapMode uploadedWrap_ = TextureWrapMode::Repeat;
};

} // namespace engine
