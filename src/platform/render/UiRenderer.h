#pragma once
// The drawing layer of the UI: filled and outlined rectangles, text in the DejaVu Sans font and
// images (textures or render textures, with fill amount) on Dear ImGui's draw lists, drawn over
// the cameras as one of the renderer's overlays. Coordinates are window pixels from the top left.
// The widgets decide what to draw; this only draws it. One UiRenderer exists at a time (it owns
// the ImGui context).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Mathf.h"
#include "platform/render/TextAnchor.h"

struct ImFont;
struct ImDrawList;

namespace engine {

class Renderer;
class Texture;
class Window;

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
};

enum class UiFillMethod { Horizontal, Vertical, Radial360 };

// How much of an image shows: Horizontal from the left (origin 0) or right (1); Vertical from
// the bottom (0) or top (1); Radial360 sweeping from the bottom (0), right (1), top (2) or
// left (3), clockwise or not.
struct UiFill {
    UiFillMethod method = UiFillMethod::Horizontal;
    float amount = 1.0f;
    int origin = 0;
    bool clockwise = true;
};

class UiRenderer {
public:
    // Null with `error` set when the ImGui backends cannot start on this window's context.
    static std::unique_ptr<UiRenderer> Create(Window& window, std::string& error);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Draws `draw` over every frame of `renderer` (after all cameras); returns the overlay id.
    int Attach(Renderer& renderer, std::function<void(UiRenderer&)> draw);

    void BeginFrame();
    void EndFrame();

    void DrawRect(UiRect rect, Color color, float rounding = 0.0f);
    void DrawRectOutline(UiRect rect, Color color, float thickness = 1.0f, float rounding = 0.0f);
    // Text of `pixelSize` placed in `box` by `anchor`; lines longer than the box wrap at spaces
    // when `wrap` is set. Invalid UTF-8 shows as replacement marks, never as a crash.
    void DrawText(std::string_view utf8, UiRect box, float pixelSize, Color color,
                  TextAnchor anchor = TextAnchor::UpperLeft, bool wrap = false);
    Vector2 MeasureText(std::string_view utf8, float pixelSize, float wrapWidth = 0.0f) const;
    // A texture (or, null, a plain colour) stretched over `rect` and tinted; `uv` picks the part
    // of the texture (x, y, width, height, from the bottom left as texture coordinates run).
    void DrawImage(Texture* texture, UiRect rect, Color tint = Color(1.0f), UiFill fill = {},
                   Vector4 uv = Vector4(0, 0, 1, 1));
    // A filled convex quadrilateral, corners in order (turned shapes such as dial needles).
    void DrawQuad(const Vector2 (&corners)[4], Color color);
    void PushClip(UiRect rect);
    void PopClip();

    // The size the font is baked at; it follows the window height so that text stays sharp.
    float fontPixelSize() const { return fontPixels_; }

private:
    UiRenderer() = default;
    void RebuildFontIfNeeded();

    Window* window_ = nullptr;
    ImFont* font_ = nullptr;
    float fontPixels_ = 0.0f;
    bool inFrame_ = false;
    bool fontMissingReported_ = false;
};

} // namespace engine
