#pragma once
// Images that materials and UI images sample. Texture coordinates run from (0,0) at the bottom
// left of the image to (1,1) at the top right, for loaded images and render targets alike.
#include <memory>
#include <string>

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture {
public:
    virtual ~Texture() = default;
    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    virtual int width() const = 0;
    virtual int height() const = 0;
    // The GL texture to sample, made or updated for the current context; 0 when there is none.
    virtual unsigned NativeHandle() = 0;
};

} // namespace engine
