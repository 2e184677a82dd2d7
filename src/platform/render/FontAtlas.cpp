/*
 * Bakes a font's glyphs into a texture, lays out their quads, and converts between UTF-8 and code
 * points. Load reads the file, packs the glyphs and keeps their metrics; GlyphAt and Advance then
 * look them up by code point minus the first baked one. The decoder turns text into the code
 * points those lookups take, and the sanitizer runs the same decoder before encoding again.
 */
#include "platform/render/FontAtlas.h"

#include <fstream>
#include <sstream>

#include <stb_truetype.h>

#include "platform/core/Log.h"

namespace engine {

namespace {
constexpr int kFirst = 32;
constexpr int kCount = 224; // through U+00FF
} // namespace

const char* FontAtlas::DefaultFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

std::shared_ptr<FontAtlas> FontAtlas::Default() {
    static std::shared_ptr<FontAtlas> font;
    // Set before loading, so a failed load is remembered too: later calls return null without
    // reading the disk or logging again.
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::string error;
        font = Load(DefaultFontPath(), 48.0f, error);
        if (!font) Log::Error("3D text cannot be drawn: " + error);
    }
    return font;
}

std::shared_ptr<FontAtlas> FontAtlas::Load(const std::string& path, float pixelHeight, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    if (file) bytes << file.rdbuf();
    const std::string data = bytes.str();
    // stb_truetype keeps pointers into the font bytes instead of copying them, so data must
    // outlive info and the packing below.
    stbtt_fontinfo info;
    const auto* raw = reinterpret_cast<const unsigned char*>(data.data());
    // An unopened file leaves data empty and ends here as well; the test comes first so that no
    // font header is read from an empty buffer.
    if (data.empty() || stbtt_GetFontOffsetForIndex(raw, 0) < 0 || !stbtt_InitFont(&info, raw, stbtt_GetFontOffsetForIndex(raw, 0))) {
        error = "font " + path + " cannot be read";
        return nullptr;
    }
    auto atlas = std::make_shared<FontAtlas>();
    atlas->pixelHeight_ = pixelHeight;
    atlas->atlasWidth_ = 1024;
    atlas->atlasHeight_ = 1024;
    std::vector<unsigned char> coverage(static_cast<std::size_t>(atlas->atlasWidth_) * atlas->atlasHeight_);
    std::vector<stbtt_packedchar> packed(kCount);
    stbtt_pack_context pack;
    // Stride 0 means tightly packed rows; the padding of 2 keeps texels of neighbouring glyphs
    // apart when the texture is filtered.
    if (!stbtt_PackBegin(&pack, coverage.data(), atlas->atlasWidth_, atlas->atlasHeight_, 0, 2, nullptr)) {
        error = "font atlas cannot be made";
        return nullptr;
    }
    // Horizontal oversampling keeps small text crisp along the line without doubling the atlas.
    stbtt_PackSetOversampling(&pack, 2, 1);
    const int ok = stbtt_PackFontRange(&pack, raw, 0, pixelHeight, kFirst, kCount, packed.data());
    // Ends the packing before the result is tested, so its working memory is released on failure
    // too.
    stbtt_PackEnd(&pack);
    if (!ok) {
        error = "font " + path + " does not fit its atlas";
        return nullptr;
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    atlas->ascent_ = ascent * scale;
    // Descent is negative and the scale maps ascent minus descent to pixelHeight, so only the
    // font's own gap remains. With ascent 1900, descent -500, gap 100 and height 48, the scale is
    // 0.02 and the result 50 - 48 = 2.
    atlas->lineGap_ = (ascent - descent + gap) * scale - pixelHeight;
    for (const auto& p : packed)
        atlas->glyphs_.push_back(Packed{p.x0, p.y0, p.x1, p.y1, p.xoff, p.yoff, p.xadvance, p.xoff2, p.yoff2});

    // White everywhere with the coverage in alpha, so a text colour can be multiplied in and the
    // edges blend.
    std::vector<std::uint8_t> rgba(coverage.size() * 4, 255);
    for (std::size_t i = 0; i < coverage.size(); ++i) rgba[i * 4 + 3] = coverage[i];
    atlas->texture_ = Texture2D::FromPixels(atlas->atlasWidth_, atlas->atlasHeight_, rgba, error);
    if (!atlas->texture_) return nullptr;
    atlas->texture_->name = "Font";
    atlas->texture_->wrapMode = TextureWrapMode::Clamp;
    return atlas;
}

FontAtlas::Quad FontAtlas::GlyphAt(char32_t codepoint, float& x) const {
    if (codepoint < kFirst || codepoint >= kFirst + kCount) codepoint = U'?';
    // "A" is 65 and so sits at index 33; the fallback "?" is 63, at index 31.
    const Packed& g = glyphs_[codepoint - kFirst];
    Quad q;
    q.x0 = x + g.xoff;
    q.y0 = g.yoff;
    // The right edge comes from xoff2, not from the texel width, which oversampling makes about
    // twice the drawn width.
    q.x1 = x + g.xoff2;
    q.y1 = g.yoff2;
    // The atlas texture stores its rows bottom first: flip v.
    q.u0 = g.x0 / static_cast<float>(atlasWidth_);
    q.u1 = g.x1 / static_cast<float>(atlasWidth_);
    q.v0 = 1.0f - g.y0 / static_cast<float>(atlasHeight_);
    q.v1 = 1.0f - g.y1 / static_cast<float>(atlasHeight_);
    x += g.xadvance;
    return q;
}

float FontAtlas::Advance(char32_t codepoint) const {
    // Uses the same fallback as GlyphAt, so measured text matches drawn text.
    if (codepoint < kFirst || codepoint >= kFirst + kCount) codepoint = U'?';
    return glyphs_[codepoint - kFirst].xadvance;
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or
        // an impossible lead.
        int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // Keeps the lead's payload bits, then each following byte adds six. For C3 A9, C3 & 1F is
        // 3, and 3 << 6 | 29 gives E9, "é".
        char32_t cp = length == 1 ? c : c & (0xFF >> (length + 1));
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(valid ? cp : U'\uFFFD');
        // After a bad sequence only the lead is skipped, so C3 41 yields U+FFFD and then "A"
        // instead of losing the letter.
        i += valid ? length : 1;
    }
    return out;
}

std::string SanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : DecodeUtf8(text)) {
        // The decoder checks byte patterns, not values: ED A0 80 decodes to the surrogate D800.
        // Such values become U+FFFD, written as EF BF BD.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = U'\uFFFD';
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace engine
