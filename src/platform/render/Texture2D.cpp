/*
 * Keeps RGBA bytes in memory, bottom row first, and mirrors them to a GL texture on demand.
 * LoadAsset checks the name and its cache, then goes through Load, which decodes the file, and
 * FromPixels, which checks the size and flips the rows. Pixel edits touch only the memory copy;
 * NativeHandle uploads them once Apply has marked the image as changed.
 */
#include "platform/render/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include <epoxy/gl.h>
#include <stb_image.h>

#include "platform/core/Resources.h"
#include "platform/render/GlUtil.h"

namespace engine {

namespace {

// Adding 0.5 rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

} // namespace

Texture2D::Texture2D(int width, int height, Color fill)
    : width_(std::clamp(width, 1, 8192)), height_(std::clamp(height, 1, 8192)) {
    // Widened to size_t before multiplying; the largest image, 8192 x 8192, takes 268,435,456
    // bytes.
    pixels_.resize(static_cast<std::size_t>(width_) * height_ * 4);
    const std::uint8_t c[4] = {ToByte(fill.x), ToByte(fill.y), ToByte(fill.z), ToByte(fill.w)};
    for (std::size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], c, 4);
}

Texture2D::~Texture2D() {
    if (gpu_.Valid()) glDeleteTextures(1, &gpu_.id);
}

std::shared_ptr<Texture2D> Texture2D::FromPixels(int width, int height, const std::vector<std::uint8_t>& rgba,
                                                 std::string& error) {
    // Refuses what the constructor would clamp, because the row copy below needs the image to be
    // exactly the requested size. The range tests come first, so a negative size never reaches the
    // unsigned product.
    if (width < 1 || height < 1 || width > 8192 || height > 8192 ||
        rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        error = "pixel data of " + std::to_string(rgba.size()) + " bytes does not fit a " + std::to_string(width) +
                "x" + std::to_string(height) + " RGBA image";
        return nullptr;
    }
    auto t = std::make_shared<Texture2D>(width, height);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Flips top-first rows to bottom-first: with height 3, source row 0 lands in row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(&t->pixels_[static_cast<std::size_t>(height - 1 - y) * row], &rgba[y * row], row);
    return t;
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& path, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The last argument forces four channels whatever the file holds, so the buffer is always w ×
    // h × 4 bytes; `channels` only reports the file's own count.
    std::uint8_t* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        error = "cannot read image " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return nullptr;
    }
    std::vector<std::uint8_t> rgba(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    auto t = FromPixels(w, h, rgba, error);
    if (t) t->name = std::filesystem::path(path).stem().string();
    return t;
}

std::shared_ptr<Texture2D> Texture2D::LoadAsset(const std::string& relativePath, std::string& error) {
    if (!Resources::IsSafeName(relativePath)) {
        error = "image \"" + relativePath + "\" must be a relative path inside the assets folder";
        return nullptr;
    }
    // Weak pointers let a texture go once its last user drops it; the next request then reads the
    // file again. While it lives, all callers share one object, so pixel edits or a new filter
    // mode reach each of them.
    static std::unordered_map<std::string, std::weak_ptr<Texture2D>> loaded;
    const std::string path = (std::filesystem::path(Resources::AssetRoot()) / relativePath).string();
    if (auto existing = loaded[path].lock()) return existing;
    auto t = Load(path, error);
    if (t) {
        t->name = relativePath;
        loaded[path] = t;
    }
    return t;
}

Color Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

// Does not mark the image as changed: call Apply after a batch of edits, or an image already
// uploaded keeps its old pixels on the GPU.
void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = ToByte(c.x);
    p[1] = ToByte(c.y);
    p[2] = ToByte(c.z);
    p[3] = ToByte(c.w);
}

unsigned Texture2D::NativeHandle() {
    if (GpuContext::Current() == 0) return 0;
    if (!gpu_.Valid()) {
        GLuint id = 0;
        glGenTextures(1, &id);
        gpu_.Set(id);
        // A new GL texture has no image yet, so the pixels must be sent even if they were sent to
        // an earlier one.
        dirty_ = true;
    }
    // A change of filter or wrap alone updates the sampling settings without sending the pixels
    // again.
    if (dirty_ || uploadedFilter_ != filterMode || uploadedWrap_ != wrapMode) {
        glBindTexture(GL_TEXTURE_2D, gpu_.id);
        if (dirty_) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
            // The smaller levels derive from the full image, so they are remade after each upload.
            glGenerateMipmap(GL_TEXTURE_2D);
        }
        ApplyTextureSampling(filterMode, wrapMode, true);
        dirty_ = false;
        uploadedFilter_ = filterMode;
        uploadedWrap_ = wrapMode;
    }
    return gpu_.id;
}

} // namespace engine
