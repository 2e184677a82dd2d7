/*
 * Draws simple shapes and text into a float RGB buffer and saves it as a PNG. Quad, Rect and Text
 * are built from Triangle, and Disc from Line; both of these end in Blend, which clips to the
 * canvas and mixes the colour in. Row 0 is the top of the image, so y grows downwards. Later
 * shapes cover earlier ones, and values are rounded to bytes only on saving.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

#include <stb_easy_font.h>
#include <stb_image_write.h>

namespace trackplot {

Canvas::Canvas(int width, int height, Rgb background)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 3) {
    for (size_t i = 0; i < pixels_.size(); i += 3) {
        pixels_[i] = background.r;
        pixels_[i + 1] = background.g;
        pixels_[i + 2] = background.b;
    }
}

void Canvas::Blend(int x, int y, Rgb c, float alpha) {
    // Points off the canvas are dropped here, so callers may pass any pixel.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || alpha <= 0) return;
    float* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 3];
    alpha = std::min(alpha, 1.f);
    // Moves each channel towards the colour by alpha: 0.2 towards 1 at alpha 0.5 gives 0.6.
    p[0] += (c.r - p[0]) * alpha;
    p[1] += (c.g - p[1]) * alpha;
    p[2] += (c.b - p[2]) * alpha;
}

void Canvas::Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, Rgb colour, float alpha) {
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    // Twice the signed area of p, q, r; the sign tells on which side of the line pq the point r
    // lies.
    auto edge = [](glm::vec2 p, glm::vec2 q, glm::vec2 r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    const float area = edge(a, b, c);
    // A triangle without area covers nothing, and the weights below divide by this value.
    if (std::abs(area) < 1e-6f) return;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            // Dividing by the signed area makes the weights positive inside for either winding.
            const float w0 = edge(b, c, p) / area, w1 = edge(c, a, p) / area, w2 = edge(a, b, p) / area;
            if (w0 >= 0 && w1 >= 0 && w2 >= 0) Blend(x, y, colour, alpha);
        }
    }
}

// The corners must go round the outline in order, since the shape is split along a to c.
void Canvas::Quad(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, Rgb colour, float alpha) {
    Triangle(a, b, c, colour, alpha);
    Triangle(a, c, d, colour, alpha);
}

void Canvas::Line(glm::vec2 a, glm::vec2 b, float thickness, Rgb colour, float alpha) {
    const float r = 0.5f * thickness;
    // The extra pixel leaves room for the soft edge, which reaches half a pixel beyond r.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - r - 1)));
    const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + r + 1)));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - r - 1)));
    const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + r + 1)));
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            // Clamping gives the line round ends. A line of no length uses t = 0, which is how
            // Disc gets a circle.
            const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
            const float d = glm::length(p - (a + ab * t));
            // One pixel of soft edge keeps thin lines readable without stair steps.
            Blend(x, y, colour, alpha * std::clamp(r + 0.5f - d, 0.f, 1.f));
        }
    }
}

void Canvas::Disc(glm::vec2 centre, float radius, Rgb colour, float alpha) { Line(centre, centre, 2 * radius, colour, alpha); }

void Canvas::Rect(glm::vec2 min, glm::vec2 max, Rgb colour, float alpha) {
    Quad(min, {max.x, min.y}, max, {min.x, max.y}, colour, alpha);
}

void Canvas::Text(glm::vec2 at, const std::string& text, float scale, Rgb colour) {
    std::vector<char> buffer(text.size() * 300 + 64);
    // The font library takes a non-const char pointer, hence the copy.
    std::string copy = text;
    const int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer.data(), static_cast<int>(buffer.size()));
    // Each vertex: x, y, z (floats) and a colour (4 bytes): 16 bytes.
    for (int q = 0; q < quads; ++q) {
        glm::vec2 v[4];
        for (int i = 0; i < 4; ++i) {
            // Vertex 1 of quad 2 starts at byte (2 * 4 + 1) * 16 = 144.
            const float* f = reinterpret_cast<const float*>(buffer.data() + (q * 4 + i) * 16);
            v[i] = at + glm::vec2(f[0], f[1]) * scale;
        }
        Quad(v[0], v[1], v[2], v[3], colour);
    }
}

float Canvas::TextWidth(const std::string& text, float scale) const {
    std::string copy = text;
    return static_cast<float>(stb_easy_font_width(copy.data())) * scale;
}

bool Canvas::WritePng(const std::string& path) const {
    std::vector<unsigned char> bytes(pixels_.size());
    for (size_t i = 0; i < pixels_.size(); ++i)
        bytes[i] = static_cast<unsigned char>(std::lround(std::clamp(pixels_[i], 0.f, 1.f) * 255.f));
    // Rows are packed without padding, so the stride is three bytes per pixel. False means the
    // file was not written.
    return stbi_write_png(path.c_str(), width_, height_, 3, bytes.data(), width_ * 3) != 0;
}

} // namespace trackplot
