/*
 * Draws rectangles, text and images by recording them into ImGui's background draw list, which
 * needs no ImGui window. Create sets up the context, both backends and the font; after that,
 * drawing calls belong between BeginFrame and EndFrame, which Attach arranges for an overlay
 * callback. Nothing reaches the GPU until EndFrame, so shapes appear in the order they were
 * recorded. The font is baked again between frames when the window height has changed enough.
 */
#include "platform/render/UiRenderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/core/Log.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/GlUtil.h"
#include "platform/render/GpuContext.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"

namespace engine {

namespace {

// Channels are saturated to 0..1 before being packed into bytes, so brighter colours are cut off
// at full.
ImU32 ToImColor(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, c.w)); }

struct FanPoint {
    ImVec2 position;
    ImVec2 uv;
};

// A convex (or centre-star-shaped) polygon as a triangle fan from its first point.
void EmitFan(ImDrawList& list, ImTextureID texture, const std::vector<FanPoint>& points, ImU32 colour) {
    if (points.size() < 3) return;
    list.PushTextureID(texture);
    const int n = static_cast<int>(points.size());
    // A fan of n points has n - 2 triangles: 5 points need 9 indices.
    list.PrimReserve((n - 2) * 3, n);
    // Read after PrimReserve, which may begin a new vertex range and restart this counter, and
    // before PrimWriteVtx, which advances it.
    const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
    for (const FanPoint& p : points) list.PrimWriteVtx(p.position, p.uv, colour);
    for (int i = 1; i + 1 < n; ++i) {
        list.PrimWriteIdx(base);
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
    }
    list.PopTextureID();
}

// Where a ray from the centre of a (2·hw × 2·hh) box, at `angle` (0 = right, counter-clockwise
// on screen, i.e. with y up), leaves the box; as an offset from the centre in screen axes.
ImVec2 BoxEdge(float angle, float hw, float hh) {
    const float c = std::cos(angle), s = std::sin(angle);
    // The distance along the ray to the vertical sides, and below it to the horizontal ones; the
    // nearer one is where the ray leaves. For hw 50, hh 20 at 45 degrees these are 70.7 and 28.3,
    // giving the offset (20, -20). A ray parallel to a pair of sides gets FLT_MAX, so the other
    // pair decides.
    const float tx = std::abs(c) > 1e-6f ? hw / std::abs(c) : FLT_MAX;
    const float ty = std::abs(s) > 1e-6f ? hh / std::abs(s) : FLT_MAX;
    const float t = std::min(tx, ty);
    return ImVec2(c * t, -s * t);
}

} // namespace

std::unique_ptr<UiRenderer> UiRenderer::Create(Window& window, std::string& error) {
    // ImGui's current context is global, so an existing one means it is already in use.
    if (ImGui::GetCurrentContext()) {
        error = "another UI drawer is already running";
        return nullptr;
    }
    std::unique_ptr<UiRenderer> ui(new UiRenderer());
    ui->window_ = &window;
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Null names stop ImGui from writing its settings and log files to the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // ImGui only draws here: the game's own UI widgets take the input.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouse | ImGuiConfigFlags_NoMouseCursorChange;
    if (!ImGui_ImplSDL2_InitForOpenGL(window.sdlWindow(), window.glContext())) {
        error = "the UI cannot start on this window";
        // The context is destroyed before `ui` goes out of scope, so the destructor finds none and
        // does not shut down backends that never started.
        ImGui::DestroyContext();
        return nullptr;
    }
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "the UI cannot draw with this OpenGL";
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        return nullptr;
    }
    // Sets font_ before anyone can call MeasureText, which reads it even outside a frame.
    ui->RebuildFontIfNeeded();
    return ui;
}

UiRenderer::~UiRenderer() {
    // No context means Create failed part-way and has already undone its own steps.
    if (!ImGui::GetCurrentContext()) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

int UiRenderer::Attach(Renderer& renderer, std::function<void(UiRenderer&)> draw) {
    // The overlay captures `this`, so it must not run after this object is destroyed.
    return renderer.AddOverlay([this, draw = std::move(draw)] {
        BeginFrame();
        draw(*this);
        EndFrame();
    });
}

void UiRenderer::RebuildFontIfNeeded() {
    // 36 pixels at a height of 720, in proportion elsewhere: 1080 gives 54. The clamp holds the
    // size to 12..128, reached at heights of about 240 and 2560.
    const float wanted = std::clamp(std::round(static_cast<float>(Screen::height()) / 720.0f * 36.0f), 12.0f, 128.0f);
    // Within a tenth, scaling the baked glyphs looks the same; resizing a window by dragging
    // then does not rebuild the atlas every frame.
    if (font_ && std::abs(wanted - fontPixels_) <= fontPixels_ * 0.1f) return;
    ImGuiIO& io = ImGui::GetIO();
    // Clearing the atlas frees its fonts, so the old font_ is invalid from here until it is
    // assigned again below.
    io.Fonts->Clear();
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 1;
    // Latin-1, then the dashes, quotes and ellipsis of general punctuation and the currency signs.
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x20A0, 0x20BF, 0};
    // The ranges are inclusive pairs ended by 0. ImGui keeps the pointer and not a copy, so the
    // array has to outlive the Build call.
    font_ = io.Fonts->AddFontFromFileTTF(FontAtlas::DefaultFontPath(), wanted, &config, ranges);
    if (!font_) {
        if (!fontMissingReported_) Log::Warning(std::string("UI font ") + FontAtlas::DefaultFontPath() + " is missing; using the built-in one");
        fontMissingReported_ = true;
        font_ = io.Fonts->AddFontDefault();
    }
    io.Fonts->Build();
    fontPixels_ = font_->FontSize;
    // The GL texture still holds the old glyphs, so it is replaced along with the atlas.
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
}

void UiRenderer::BeginFrame() {
    if (inFrame_) return;
    // Must come before ImGui::NewFrame, as the atlas may not change while a frame is open.
    RebuildFontIfNeeded();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // One unit is one pixel of the drawable, as everywhere else in the renderer.
    ImGuiIO& io = ImGui::GetIO();
    // Set after the SDL backend, which writes its own window size and scale here, and before
    // ImGui::NewFrame, which reads them.
    io.DisplaySize = ImVec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui does not accept a zero time step between frames.
    io.DeltaTime = std::max(io.DeltaTime, 1e-4f);
    ImGui::NewFrame();
    inFrame_ = true;
}

void UiRenderer::EndFrame() {
    if (!inFrame_) return;
    ImGui::Render();
    DriverDrawScope drawing;
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    inFrame_ = false;
}

void UiRenderer::DrawRect(UiRect r, Color color, float rounding) {
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), ToImColor(color), rounding);
}

void UiRenderer::DrawRectOutline(UiRect r, Color color, float thickness, float rounding) {
    ImGui::GetBackgroundDrawList()->AddRect(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), ToImColor(color), rounding,
                                            0, thickness);
}

Vector2 UiRenderer::MeasureText(std::string_view utf8, float pixelSize, float wrapWidth) const {
    // The same clean-up as in DrawText, so broken input is measured as it will be drawn.
    const std::string text = SanitizeUtf8(utf8);
    const ImVec2 s = font_->CalcTextSizeA(pixelSize, FLT_MAX, wrapWidth, text.data(), text.data() + text.size());
    return Vector2(s.x, s.y);
}

void UiRenderer::DrawText(std::string_view utf8, UiRect box, float pixelSize, Color color, TextAnchor anchor, bool wrap) {
    if (pixelSize <= 0.0f || utf8.empty()) return;
    // The lines below point into this string instead of copying it, so it must live until the last
    // AddText.
    const std::string text = SanitizeUtf8(utf8);
    const char* end = text.data() + text.size();
    struct Line {
        const char* begin;
        const char* end;
    };
    std::vector<Line> lines;
    // Word wrapping works relative to the baked size: 18-pixel text on a 36-pixel font has scale
    // 0.5.
    const float scale = pixelSize / font_->FontSize;
    // `<=` lets an empty last line through: after "A\n", p equals end and one more line is added.
    for (const char* p = text.data(); p <= end;) {
        const char* stop = std::find(p, end, '\n');
        const char* b = p;
        while (wrap && box.width > 0.0f && b < stop) {
            const char* cut = font_->CalcWordWrapPositionA(scale, b, stop, box.width);
            if (cut >= stop) break;
            if (cut == b) ++cut; // a word wider than the box still moves on
            lines.push_back({b, cut});
            b = cut;
            while (b < stop && *b == ' ') ++b;
        }
        lines.push_back({b, stop});
        p = stop + 1;
    }
    const int column = static_cast<int>(anchor) % 3, row = static_cast<int>(anchor) / 3;
    const float total = pixelSize * static_cast<float>(lines.size());
    // Rows 0, 1 and 2 put none, half or all of the spare height above the text. In a box 100 high,
    // two lines of 20 leave 60, so the middle row starts at 30. Text taller than the box makes
    // this negative and starts above it.
    float y = box.y + (box.height - total) * 0.5f * static_cast<float>(row);
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const ImU32 col = ToImColor(color);
    for (const Line& line : lines) {
        const float w = font_->CalcTextSizeA(pixelSize, FLT_MAX, 0.0f, line.begin, line.end).x;
        // Each line is aligned by its own width, so centred lines of different lengths are each
        // centred.
        const float x = box.x + (box.width - w) * 0.5f * static_cast<float>(column);
        // Whole-pixel positions keep glyph edges from blurring. An empty line draws nothing but
        // still moves y down.
        if (line.end > line.begin) list->AddText(font_, pixelSize, ImVec2(std::round(x), std::round(y)), col, line.begin, line.end);
        y += pixelSize;
    }
}

void UiRenderer::DrawImage(Texture* texture, UiRect r, Color tint, UiFill fill, Vector4 uv) {
    const float amount = std::clamp(fill.amount, 0.0f, 1.0f);
    if (amount <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return;
    ImGuiIO& io = ImGui::GetIO();
    // The draw list records only this GL name and uses it in EndFrame, so the texture must stay
    // alive until then.
    const unsigned handle = texture ? texture->NativeHandle() : 0;
    // Without a GL texture, the font atlas stands in; its white pixel leaves just the tint, giving
    // a plain colour.
    const ImTextureID id = handle ? reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(handle)) : io.Fonts->TexID;
    // Texture coordinates run upwards; the screen runs downwards.
    auto uvAt = [&](ImVec2 p) {
        if (!handle) return io.Fonts->TexUvWhitePixel;
        // Coordinates follow the position in the full rectangle, so a partial fill crops the image
        // instead of squeezing it. The top edge gets uv.y + uv.w and the bottom edge uv.y.
        return ImVec2(uv.x + (p.x - r.x) / r.width * uv.z, uv.y + uv.w - (p.y - r.y) / r.height * uv.w);
    };
    auto point = [&](float x, float y) { return FanPoint{ImVec2(x, y), uvAt(ImVec2(x, y))}; };
    std::vector<FanPoint> points;
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    switch (fill.method) {
    case UiFillMethod::Horizontal: {
        // With width 200 and amount 0.25, origin 0 keeps the left 50 pixels and origin 1 the right
        // 50.
        const float w = r.width * amount;
        const float a = fill.origin == 1 ? x1 - w : x0, b = fill.origin == 1 ? x1 : x0 + w;
        points = {point(a, y0), point(b, y0), point(b, y1), point(a, y1)};
        break;
    }
    case UiFillMethod::Vertical: {
        const float h = r.height * amount;
        // Screen y grows downwards, so filling from the bottom keeps the part that ends at y1.
        const float a = fill.origin == 1 ? y0 : y1 - h, b = fill.origin == 1 ? y0 + h : y1;
        points = {point(x0, a), point(x1, a), point(x1, b), point(x0, b)};
        break;
    }
    case UiFillMethod::Radial360: {
        const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f, hw = r.width * 0.5f, hh = r.height * 0.5f;
        // Indexed by origin: bottom, right, top, left, as angles with y up. Clockwise on screen is
        // therefore a negative sweep.
        const float starts[4] = {-Mathf::PI / 2, 0.0f, Mathf::PI / 2, Mathf::PI};
        const float start = starts[std::clamp(fill.origin, 0, 3)];
        const float sweep = 2.0f * Mathf::PI * amount * (fill.clockwise ? -1.0f : 1.0f);
        // Sample the sweep finely and at every corner it passes, so the edge follows the box.
        std::vector<float> angles;
        // A quarter fill takes 16 steps; the minimum of 2 covers amounts so small that the product
        // truncates to 0 or 1.
        const int steps = std::max(2, static_cast<int>(64 * amount));
        for (int i = 0; i <= steps; ++i) angles.push_back(start + sweep * static_cast<float>(i) / steps);
        const float corner = std::atan2(hh, hw);
        for (float c : {corner, Mathf::PI - corner, Mathf::PI + corner, 2 * Mathf::PI - corner})
            for (int k = -2; k <= 2; ++k) {
                // The sweep can run from -5π/2 to 3π while the corners are given within one turn,
                // so each is tried at other turns too.
                const float a = c + 2.0f * Mathf::PI * static_cast<float>(k);
                // Dividing by the signed sweep gives progress from 0 to 1 in either direction. For
                // a square filled a quarter clockwise from the bottom, the lower-left corner at
                // -3π/4 gives 0.5 and is kept.
                if ((a - start) / sweep > 0.0f && (a - start) / sweep < 1.0f) angles.push_back(a);
            }
        // The corners were appended after the steps, so sorting by progress restores outline
        // order; otherwise the fan's triangles would overlap.
        std::sort(angles.begin(), angles.end(), [&](float a, float b) { return (a - start) / sweep < (b - start) / sweep; });
        // The centre must be the first point, as the fan spreads from it; this keeps sweeps of
        // more than half a turn correct although their outline is not convex.
        points.push_back(point(cx, cy));
        for (float a : angles) {
            const ImVec2 e = BoxEdge(a, hw, hh);
            points.push_back(point(cx + e.x, cy + e.y));
        }
        break;
    }
    }
    EmitFan(*ImGui::GetBackgroundDrawList(), id, points, ToImColor(tint));
}

void UiRenderer::DrawQuad(const Vector2 (&c)[4], Color color) {
    ImGui::GetBackgroundDrawList()->AddQuadFilled(ImVec2(c[0].x, c[0].y), ImVec2(c[1].x, c[1].y), ImVec2(c[2].x, c[2].y),
                                                  ImVec2(c[3].x, c[3].y), ToImColor(color));
}

void UiRenderer::PushClip(UiRect r) {
    // `true` intersects with the clip already in force, so a nested area cannot draw outside its
    // parent. Each push needs its own PopClip.
    ImGui::GetBackgroundDrawList()->PushClipRect(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), true);
}

void UiRenderer::PopClip() { ImGui::GetBackgroundDrawList()->PopClipRect(); }

} // namespace engine
