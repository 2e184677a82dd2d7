#pragma once
// A small RGB raster with alpha-blended shapes: enough to draw a circuit map.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace trackplot {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

class Canvas {
public:
    Canvas(int width, int height, Rgb background);

    int width() const { return width_; }
    int height() const { return height_; }
    void Blend(int x, int y, Rgb c, float alpha);
    void Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, Rgb colour, float alpha = 1);
    void Quad(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, Rgb colour, float alpha = 1);
    void Line(glm::vec2 a, glm::vec2 b, float thickness, Rgb colour, float alpha = 1);
    void Disc(glm::vec2 centre, float radius, Rgb colour, float alpha = 1);
    void Rect(glm::vec2 min, glm::vec2 max, Rgb colour, float alpha = 1);
    // Top-left anchored text in the built-in vector font; `scale` 1 is about 7 px high.
    void Text(glm::vec2 at, const std::string& text, float scale, Rgb colour);
    float TextWidth(const std::string& text, float scale) const;
    bool WritePng(const std::string& path) const;

private:
    int width_, height_;
    std::vector<float> pixels_; // rgb, 0..1
};

} // namespace trackplot
