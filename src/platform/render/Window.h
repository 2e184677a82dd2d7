#pragma once
// The game window and its OpenGL 3.3 core context, on SDL2. With SDL_VIDEODRIVER=offscreen the
// same code gets a context through EGL with no display at all (tests, scripted screenshots).
//
// Events: the input module owns SDL_PollEvent and hands every event to HandleEvent, which
// takes what concerns the window (resize, close, F11 for full screen). Until then, or in tests
// without input, PumpEvents polls and handles the queue itself.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;

namespace engine {

struct WindowSettings {
    std::string title = "Tolvex Racing";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool vsync = true;
    bool fullScreen = false;
    bool hidden = false;
};

class Window {
public:
    // Null with `error` set when SDL or the GL context cannot be had.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Window events, F11 (full screen) and F12 / Print Screen (screenshot); everything else is
    // left to the input module.
    void HandleEvent(const SDL_Event& event);
    // Polls and handles every queued event (for runs without the input module).
    void PumpEvents();

    void ToggleFullScreen();
    void SetFullScreen(bool on);
    bool fullScreen() const { return fullScreen_; }
    bool closeRequested() const { return closeRequested_; }
    // True once per press of F12 or Print Screen (the renderer asks each frame).
    bool ConsumeScreenshotKey() {
        const bool pressed = screenshotKey_;
        screenshotKey_ = false;
        return pressed;
    }
    void ClearCloseRequest() { closeRequested_ = false; }

    // Drawable size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    void Swap();
    // The back buffer as drawn so far (read before Swap), RGBA rows from the top down.
    std::vector<std::uint8_t> ReadPixels() const;

    SDL_Window* sdlWindow() const { return window_; }
    void* glContext() const { return context_; }

private:
    Window() = default;
    void RefreshSize();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool fullScreen_ = false;
    bool closeRequested_ = false;
    bool screenshotKey_ = false;
};

} // namespace engine
