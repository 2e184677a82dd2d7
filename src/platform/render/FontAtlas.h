#pragma once
// Glyphs of a TrueType font baked into one texture (Latin-1), for text drawn in the 3D world.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Texture2D.h"

namespace engine {

class FontAtlas {
public:
    struct Quad {
        float x0, y0, x1, y1; // pixels at the baked size, y growing downwards from the baseline
        float u0, v0, u1, v1;
    };

    // DejaVu Sans from fonts-dejavu-core.
    static const char* DefaultFontPath();
    // The default font baked once; null (with one error line) when the font cannot be read.
    static std::shared_ptr<FontAtlas> Default();
    static std::shared_ptr<FontAtlas> Load(const std::string& path, float pixelHeight, std::string& error);

    float pixelHeight() const { return pixelHeight_; }
    float ascent() const { return ascent_; }
    float lineGap() const { return lineGap_; }
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    // The quad of `codepoint` with the pen at (x, 0); advances x. Characters outside the atlas
    // draw as "?".
    Quad GlyphAt(char32_t codepoint, float& x) const;
    float Advance(char32_t codepoint) const;

private:
    struct Packed {
        unsigned short x0, y0, x1, y1;
        float xoff, yoff, xadvance, xoff2, yoff2;
    };
    std::vector<Packed> glyphs_; // codepoints 32..255
    std::shared_ptr<Texture2D> texture_;
    int atlasWidth_ = 0, atlasHeight_ = 0;
    float pixelHeight_ = 0, ascent_ = 0, lineGap_ = 0;
};

// UTF-8 to code points; invalid bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
// The same text with every invalid byte replaced by U+FFFD, safe for any text drawer.
std::string SanitizeUtf8(std::string_view text);

} // namespace engine
