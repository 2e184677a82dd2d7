/*
 * Turns a string into a mesh of one textured quad per visible glyph, with a material that carries
 * the font texture and the colour. The mesh is cached against copies of the fields that shape it
 * and is laid out again when one of them differs. Layout splits the text into lines, measures
 * them, places the whole block by the anchor, then shifts each line within the block by the
 * alignment.
 */
#include "platform/render/TextMesh.h"

#include <algorithm>
#include <vector>

#include "platform/render/FontAtlas.h"
#include "platform/render/MeshBuilder.h"

namespace engine {

const std::shared_ptr<Material>& TextMesh::material() {
    if (!material_) {
        material_ = std::make_shared<Material>();
        material_->name = "Text";
        material_->unlit = true;
        material_->transparent = true;
        if (auto font = FontAtlas::Default()) material_->mainTexture = font->texture();
    }
    // Copied on each call, so a colour change shows without rebuilding the mesh; that is why
    // colour is not among the cached fields.
    material_->color = color;
    return material_;
}

const std::shared_ptr<Mesh>& TextMesh::mesh() {
    // A null mesh never counts as the same, so empty text or an absent font is tried again on each
    // call.
    const bool same = mesh_ && builtText_ == text && builtFontSize_ == fontSize && builtSize_ == characterSize &&
                      builtSpacing_ == lineSpacing && builtAnchor_ == anchor && builtAlignment_ == alignment;
    if (same) return mesh_;
    builtText_ = text;
    builtFontSize_ = fontSize;
    builtSize_ = characterSize;
    builtSpacing_ = lineSpacing;
    builtAnchor_ = anchor;
    builtAlignment_ = alignment;
    // Dropped first so that the early returns give null and not the old text. A new Mesh is built
    // each time, so holders of the old pointer keep an unchanged one.
    mesh_.reset();
    auto font = FontAtlas::Default();
    if (!font || text.empty()) return mesh_;

    const float lineHeight = characterSize * static_cast<float>(fontSize > 0 ? fontSize : 10) / 10.0f;
    const float scale = lineHeight / font->pixelHeight();
    const float advance = lineHeight * lineSpacing;
    // Starts with one line, and each newline adds another: "A\n" gives two lines, and the empty
    // one still counts towards the block height.
    std::vector<std::u32string> lines(1);
    for (char32_t c : DecodeUtf8(text)) {
        if (c == U'\n') lines.emplace_back();
        else if (c != U'\r') lines.back().push_back(c);
    }
    std::vector<float> widths;
    float blockWidth = 0;
    for (auto& line : lines) {
        float w = 0;
        for (char32_t c : line) w += font->Advance(c);
        widths.push_back(w * scale);
        blockWidth = std::max(blockWidth, w * scale);
    }
    const float blockHeight = lineHeight + advance * static_cast<float>(lines.size() - 1);
    // Relies on the enum running row by row: MiddleRight is 5, so column 2 and row 1, which puts
    // the origin at the right edge, halfway up the block.
    const int column = static_cast<int>(anchor) % 3, row = static_cast<int>(anchor) / 3;
    const float left = -blockWidth * 0.5f * static_cast<float>(column);
    const float top = blockHeight * 0.5f * static_cast<float>(row);

    auto m = std::make_shared<Mesh>();
    m->name = "Text";
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const float slack = blockWidth - widths[li];
        const float lineLeft = left + (alignment == TextAlignment::Left ? 0 : alignment == TextAlignment::Center ? slack * 0.5f : slack);
        // Lines step downwards from the top of the block, and the ascent drops from the top of a
        // line to its baseline.
        const float baseline = top - advance * static_cast<float>(li) - font->ascent() * scale;
        float pen = 0;
        for (char32_t c : lines[li]) {
            const FontAtlas::Quad q = font->GlyphAt(c, pen);
            // Glyphs without width, such as blanks, add no quad.
            if (q.x1 <= q.x0) continue;
            const float x0 = lineLeft + q.x0 * scale, x1 = lineLeft + q.x1 * scale;
            // Quad y grows downwards from the baseline while the mesh has +y up, hence the
            // subtraction.
            const float y0 = baseline - q.y0 * scale, y1 = baseline - q.y1 * scale;
            const auto base = static_cast<std::uint32_t>(m->vertices.size());
            m->vertices.insert(m->vertices.end(), {{x0, y1, 0}, {x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}});
            m->uv.insert(m->uv.end(), {{q.u0, q.v1}, {q.u0, q.v0}, {q.u1, q.v0}, {q.u1, q.v1}});
            m->normals.insert(m->normals.end(), 4, Vector3(0, 0, -1));
            m->triangles.insert(m->triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    if (m->triangles.empty()) return mesh_;
    MeshBuilder::OrientToNormals(*m);
    m->RecalculateBounds();
    mesh_ = m;
    return mesh_;
}

} // namespace engine
