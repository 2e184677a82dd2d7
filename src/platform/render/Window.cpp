/*
 * Opens an SDL window with an OpenGL core context and keeps its drawable size and full-screen
 * state matched in Screen. Open acquires the video subsystem, the window and the context in that
 * order, and the destructor releases them in reverse, also when Open gives up halfway. Input comes
 * in through HandleEvent: size changes and F11 take effect at once, while close requests and the
 * screenshot key only set flags for the caller to read.
 */
#include "platform/render/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/core/Log.h"
#include "platform/render/GlUtil.h"
#include "platform/render/GpuContext.h"
#include "platform/render/Screen.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace engine {

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
#if defined(__SANITIZE_ADDRESS__)
    // Mesa's EGL start-up keeps a block for the life of the process that the leak checker
    // cannot see a pointer to; it is the driver's, not the game's.
    __lsan::ScopedDisabler driverStartUp;
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }
    // SDL uses these attributes when it creates the window and the context, so they must be set
    // before both calls.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (settings.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // From here on an early return destroys `w`, and the destructor gives back the video subsystem
    // and whatever had been created by then.
    std::unique_ptr<Window> w(new Window());
    w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(1, settings.width), std::max(1, settings.height), flags);
    if (!w->window_) {
        error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    GpuContext::Began();
    if (SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0) != 0 && settings.vsync)
        Log::Info(std::string("Vertical sync is not available: ") + SDL_GetError());
    // The window was created with the full-screen flag already, so the state is only recorded
    // here, without another switch.
    w->fullScreen_ = settings.fullScreen;
    Screen::SetFullScreen(w->fullScreen_);
    w->RefreshSize();
    Log::Info(std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return w;
}

Window::~Window() {
    // Ended pairs with the Began in Open, so it is skipped when no context was made, and it runs
    // while the context still exists.
    if (context_) {
        GpuContext::Ended();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::RefreshSize() {
    // On a high-DPI display the drawable can be larger than the window: 1280 x 720 at a scale of 2
    // gives 2560 x 1440 pixels.
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    Screen::SetSize(width_, height_);
}

void Window::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        closeRequested_ = true;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.windowID != SDL_GetWindowID(window_)) break;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED)
            RefreshSize();
        else if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            closeRequested_ = true;
        break;
    case SDL_KEYDOWN:
        // A held key sends repeats; without this, holding F11 would keep flipping the mode.
        if (event.key.repeat) break;
        if (event.key.keysym.sym == SDLK_F11) ToggleFullScreen();
        else if (event.key.keysym.sym == SDLK_F12 || event.key.keysym.sym == SDLK_PRINTSCREEN) screenshotKey_ = true;
        break;
    default:
        break;
    }
}

void Window::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
}

void Window::ToggleFullScreen() { SetFullScreen(!fullScreen_); }

void Window::SetFullScreen(bool on) {
    // On failure the recorded state stays as it was, so the next toggle asks for the same mode
    // again.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("Full screen cannot be switched: ") + SDL_GetError());
        return;
    }
    fullScreen_ = on;
    Screen::SetFullScreen(on);
    RefreshSize();
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

std::vector<std::uint8_t> Window::ReadPixels() const {
    // The read binding is left on the default framebuffer afterwards.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    return ReadBoundFramebuffer(width_, height_);
}

} // namespace engine
