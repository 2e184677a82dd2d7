// The SDL entry points the engine (and its UI backend) calls, each opening the SDL library on
// first use. SDL drags in the sound servers, X11, Wayland and their dependencies, whose loading
// and relocation would cost every headless run several milliseconds before main; a run that
// never opens a window or a sound device now never maps any of it. A new SDL call fails to
// link until it gets its line here.
#include <dlfcn.h>

#include <SDL.h>

#include <string>
#include <type_traits>

namespace {

// A function-local static is built on first use, so an SDL call made while another file's globals
// are still being constructed finds a live string here.
std::string& LoadError() {
    static std::string error;
    return error;
}

// The initialiser of a local static runs a single time, even when several threads arrive together.
// A null handle is kept like a good one, so a failed load is not tried again in the same run.
void* Library() {
    static void* const handle = [] {
        // RTLD_NOW binds the symbols here, so an unresolved function turns up as a failed open
        // that can be reported, not as an abort in some later call. RTLD_LOCAL keeps SDL's names
        // out of the global scope, where they would meet the functions of the same names defined
        // below.
        void* h = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            // dlerror clears its message as it hands it out, so it is read once, before another dl
            // call. It may return null, from which a std::string must not be built.
            const char* why = dlerror();
            LoadError() = std::string("the SDL library cannot be loaded: ") + (why ? why : "unknown reason");
        }
        return h;
    }();
    // The handle is never closed: the function pointers cached below lead into the library and
    // must stay valid until the process ends.
    return handle;
}

// Searches SDL's own handle, because this program defines the same names: a global search could
// find the forwarder itself, which would then call itself without end. Null means that the library
// did not load or that the installed one lacks this function.
void* Symbol(const char* name) {
    void* handle = Library();
    return handle ? dlsym(handle, name) : nullptr;
}

// Without the library every call does nothing and answers zero; SDL_InitSubSystem fails and
// SDL_GetError says why, which is where every windowed start looks first.
template <typename R>
R Nothing() {
    // R{} gives 0, a null pointer, SDL_FALSE or, for SDL_JoystickGUID, a struct of zeros. With
    // void the statement is dropped at compile time, as there is no value to build.
    if constexpr (!std::is_void_v<R>) return R{};
}

} // namespace

// `params` and `args` arrive in their own parentheses, so the commas inside them do not split the
// macro's arguments. The pointer is looked up on the function's first call and kept, null
// included. SDL.h declares the same C functions, so a line whose signature differs from the header
// does not compile. Without a real function the output pointers are left untouched:
// SDL_GetWindowSize then writes neither w nor h.
#define TOLVEX_SDL_FORWARD(R, name, params, args)                                    \
    extern "C" R SDLCALL name params {                                               \
        using Fn = R(SDLCALL*) params;                                               \
        static const Fn real = reinterpret_cast<Fn>(Symbol(#name));                  \
        if (!real) return Nothing<R>();                                              \
        return real args;                                                            \
    }

// Not made by the macro because SDL counts 0 as success here: the macro's zero would report a
// started subsystem with no library behind it.
extern "C" int SDLCALL SDL_InitSubSystem(Uint32 flags) {
    using Fn = int(SDLCALL*)(Uint32);
    static const Fn real = reinterpret_cast<Fn>(Symbol("SDL_InitSubSystem"));
    return real ? real(flags) : -1;
}

extern "C" const char* SDLCALL SDL_GetError(void) {
    using Fn = const char*(SDLCALL*)(void);
    // This lookup runs Library() before LoadError() is read, so the message is in place even when
    // this is the first SDL call of the run. The string is not written again after the load
    // attempt, so the returned pointer stays good.
    static const Fn real = reinterpret_cast<Fn>(Symbol("SDL_GetError"));
    return real ? real() : LoadError().c_str();
}

// This line becomes `int SDL_CaptureMouse(SDL_bool enabled)`, which looks up "SDL_CaptureMouse"
// and calls `real(enabled)`. A function without parameters passes `(void)` and `()`.
TOLVEX_SDL_FORWARD(int, SDL_CaptureMouse, (SDL_bool enabled), (enabled))
TOLVEX_SDL_FORWARD(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev))
TOLVEX_SDL_FORWARD(SDL_Cursor *, SDL_CreateSystemCursor, (SDL_SystemCursor id), (id))
TOLVEX_SDL_FORWARD(SDL_Window *, SDL_CreateWindow, (const char *title, int x, int y, int w, int h, Uint32 flags), (title, x, y, w, h, flags))
TOLVEX_SDL_FORWARD(void, SDL_DestroyWindow, (SDL_Window * window), (window))
TOLVEX_SDL_FORWARD(void, SDL_FreeCursor, (SDL_Cursor * cursor), (cursor))
TOLVEX_SDL_FORWARD(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window))
TOLVEX_SDL_FORWARD(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context))
TOLVEX_SDL_FORWARD(void, SDL_GL_GetDrawableSize, (SDL_Window * window, int *w, int *h), (window, w, h))
TOLVEX_SDL_FORWARD(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value))
TOLVEX_SDL_FORWARD(int, SDL_GL_SetSwapInterval, (int interval), (interval))
TOLVEX_SDL_FORWARD(void, SDL_GL_SwapWindow, (SDL_Window * window), (window))
TOLVEX_SDL_FORWARD(int, SDL_GameControllerAddMapping, (const char* mappingString), (mappingString))
TOLVEX_SDL_FORWARD(int, SDL_GameControllerAddMappingsFromRW, (SDL_RWops * rw, int freerw), (rw, freerw))
TOLVEX_SDL_FORWARD(void, SDL_GameControllerClose, (SDL_GameController *gamecontroller), (gamecontroller))
TOLVEX_SDL_FORWARD(Sint16, SDL_GameControllerGetAxis, (SDL_GameController *gamecontroller, SDL_GameControllerAxis axis), (gamecontroller, axis))
TOLVEX_SDL_FORWARD(Uint8, SDL_GameControllerGetButton, (SDL_GameController *gamecontroller, SDL_GameControllerButton button), (gamecontroller, button))
TOLVEX_SDL_FORWARD(SDL_Joystick *, SDL_GameControllerGetJoystick, (SDL_GameController *gamecontroller), (gamecontroller))
TOLVEX_SDL_FORWARD(char *, SDL_GameControllerMappingForGUID, (SDL_JoystickGUID guid), (guid))
TOLVEX_SDL_FORWARD(const char *, SDL_GameControllerName, (SDL_GameController *gamecontroller), (gamecontroller))
TOLVEX_SDL_FORWARD(SDL_GameController *, SDL_GameControllerOpen, (int joystick_index), (joystick_index))
TOLVEX_SDL_FORWARD(const char *, SDL_GetAudioDriver, (int index), (index))
TOLVEX_SDL_FORWARD(char *, SDL_GetClipboardText, (void), ())
TOLVEX_SDL_FORWARD(const char *, SDL_GetCurrentAudioDriver, (void), ())
TOLVEX_SDL_FORWARD(const char *, SDL_GetCurrentVideoDriver, (void), ())
TOLVEX_SDL_FORWARD(Uint32, SDL_GetGlobalMouseState, (int *x, int *y), (x, y))
TOLVEX_SDL_FORWARD(SDL_Window *, SDL_GetKeyboardFocus, (void), ())
TOLVEX_SDL_FORWARD(SDL_Keymod, SDL_GetModState, (void), ())
TOLVEX_SDL_FORWARD(SDL_Window *, SDL_GetMouseFocus, (void), ())
TOLVEX_SDL_FORWARD(Uint32, SDL_GetMouseState, (int *x, int *y), (x, y))
TOLVEX_SDL_FORWARD(int, SDL_GetNumAudioDrivers, (void), ())
TOLVEX_SDL_FORWARD(Uint64, SDL_GetPerformanceCounter, (void), ())
TOLVEX_SDL_FORWARD(Uint64, SDL_GetPerformanceFrequency, (void), ())
TOLVEX_SDL_FORWARD(Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window))
TOLVEX_SDL_FORWARD(SDL_Window *, SDL_GetWindowFromID, (Uint32 id), (id))
TOLVEX_SDL_FORWARD(Uint32, SDL_GetWindowID, (SDL_Window * window), (window))
TOLVEX_SDL_FORWARD(void, SDL_GetWindowPosition, (SDL_Window * window, int *x, int *y), (window, x, y))
TOLVEX_SDL_FORWARD(void, SDL_GetWindowSize, (SDL_Window * window, int *w, int *h), (window, w, h))
TOLVEX_SDL_FORWARD(void, SDL_GetWindowSizeInPixels, (SDL_Window * window, int *w, int *h), (window, w, h))
TOLVEX_SDL_FORWARD(SDL_bool, SDL_IsGameController, (int joystick_index), (joystick_index))
TOLVEX_SDL_FORWARD(int, SDL_JoystickAttachVirtualEx, (const SDL_VirtualJoystickDesc *desc), (desc))
TOLVEX_SDL_FORWARD(void, SDL_JoystickClose, (SDL_Joystick *joystick), (joystick))
TOLVEX_SDL_FORWARD(int, SDL_JoystickDetachVirtual, (int device_index), (device_index))
TOLVEX_SDL_FORWARD(SDL_JoystickID, SDL_JoystickGetDeviceInstanceID, (int device_index), (device_index))
TOLVEX_SDL_FORWARD(SDL_JoystickGUID, SDL_JoystickGetGUIDFromString, (const char *pchGUID), (pchGUID))
TOLVEX_SDL_FORWARD(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick *joystick), (joystick))
TOLVEX_SDL_FORWARD(const char *, SDL_JoystickNameForIndex, (int device_index), (device_index))
TOLVEX_SDL_FORWARD(SDL_Joystick *, SDL_JoystickOpen, (int device_index), (device_index))
TOLVEX_SDL_FORWARD(int, SDL_JoystickSetVirtualAxis, (SDL_Joystick *joystick, int axis, Sint16 value), (joystick, axis, value))
TOLVEX_SDL_FORWARD(int, SDL_JoystickSetVirtualButton, (SDL_Joystick *joystick, int button, Uint8 value), (joystick, button, value))
TOLVEX_SDL_FORWARD(SDL_AudioDeviceID, SDL_OpenAudioDevice, (const char *device, int iscapture, const SDL_AudioSpec *desired, SDL_AudioSpec *obtained, int allowed_changes), (device, iscapture, desired, obtained, allowed_changes))
TOLVEX_SDL_FORWARD(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on))
TOLVEX_SDL_FORWARD(int, SDL_PollEvent, (SDL_Event * event), (event))
TOLVEX_SDL_FORWARD(int, SDL_PushEvent, (SDL_Event * event), (event))
TOLVEX_SDL_FORWARD(void, SDL_QuitSubSystem, (Uint32 flags), (flags))
TOLVEX_SDL_FORWARD(SDL_RWops *, SDL_RWFromFile, (const char *file, const char *mode), (file, mode))
TOLVEX_SDL_FORWARD(SDL_bool, SDL_ResetHint, (const char *name), (name))
TOLVEX_SDL_FORWARD(int, SDL_SetClipboardText, (const char *text), (text))
TOLVEX_SDL_FORWARD(void, SDL_SetCursor, (SDL_Cursor * cursor), (cursor))
TOLVEX_SDL_FORWARD(SDL_bool, SDL_SetHint, (const char *name, const char *value), (name, value))
TOLVEX_SDL_FORWARD(SDL_bool, SDL_SetHintWithPriority, (const char *name, const char *value, SDL_HintPriority priority), (name, value, priority))
TOLVEX_SDL_FORWARD(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags))
TOLVEX_SDL_FORWARD(void, SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h))
TOLVEX_SDL_FORWARD(int, SDL_ShowCursor, (int toggle), (toggle))
TOLVEX_SDL_FORWARD(void, SDL_WarpMouseInWindow, (SDL_Window * window, int x, int y), (window, x, y))
TOLVEX_SDL_FORWARD(Uint32, SDL_WasInit, (Uint32 flags), (flags))
TOLVEX_SDL_FORWARD(void, SDL_free, (void *mem), (mem))
