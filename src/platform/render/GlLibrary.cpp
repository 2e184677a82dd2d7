// The GL entry points the renderer calls, each opening the GL loader library on its first
// call. The loader's thousands of relocations cost every run time before main, and a headless
// run never draws. Each pointer starts at a stub that finds the loader's own pointer, calls
// through it (the loader then binds the real GL function) and from then on calls what the
// loader bound. A new GL call fails to link until it gets its line here.
#include <dlfcn.h>

#include <epoxy/gl.h>

#include <type_traits>

#include "platform/core/Log.h"

namespace {

void* Library() {
    static void* const handle = [] {
        void* h = dlopen("libepoxy.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            const char* why = dlerror();
            engine::Log::Error(std::string("the GL loader library cannot be loaded: ") + (why ? why : "unknown reason"));
        }
        return h;
    }();
    return handle;
}

template <typename Fn, Fn* Var, const char* Name>
struct Forward;

template <typename R, typename... A, R (**Var)(A...), const char* Name>
struct Forward<R (*)(A...), Var, Name> {
    // Without the library every call does nothing and answers zero.
    static R First(A... args) {
        void* handle = Library();
        auto* loader = handle ? static_cast<R (**)(A...)>(dlsym(handle, Name)) : nullptr;
        if (!loader || !*loader) {
            if constexpr (!std::is_void_v<R>) return R{};
            else return;
        }
        if constexpr (std::is_void_v<R>) {
            (*loader)(args...);
            *Var = *loader;
        } else {
            R result = (*loader)(args...);
            *Var = *loader;
            return result;
        }
    }
};

} // namespace

#define TOLVEX_GL_FORWARD(name)                                                                         \
    namespace {                                                                                         \
    constexpr char kName_##name[] = "epoxy_" #name;                                                     \
    }                                                                                                   \
    extern "C" {                                                                                        \
    decltype(epoxy_##name) epoxy_##name = &Forward<decltype(epoxy_##name), &epoxy_##name, kName_##name>::First; \
    }

TOLVEX_GL_FORWARD(glActiveTexture)
TOLVEX_GL_FORWARD(glAttachShader)
TOLVEX_GL_FORWARD(glBindBuffer)
TOLVEX_GL_FORWARD(glBindFramebuffer)
TOLVEX_GL_FORWARD(glBindRenderbuffer)
TOLVEX_GL_FORWARD(glBindTexture)
TOLVEX_GL_FORWARD(glBindVertexArray)
TOLVEX_GL_FORWARD(glBlendFuncSeparate)
TOLVEX_GL_FORWARD(glBufferData)
TOLVEX_GL_FORWARD(glCheckFramebufferStatus)
TOLVEX_GL_FORWARD(glClear)
TOLVEX_GL_FORWARD(glClearColor)
TOLVEX_GL_FORWARD(glColorMask)
TOLVEX_GL_FORWARD(glCompileShader)
TOLVEX_GL_FORWARD(glCreateProgram)
TOLVEX_GL_FORWARD(glCreateShader)
TOLVEX_GL_FORWARD(glCullFace)
TOLVEX_GL_FORWARD(glDeleteBuffers)
TOLVEX_GL_FORWARD(glDeleteFramebuffers)
TOLVEX_GL_FORWARD(glDeleteProgram)
TOLVEX_GL_FORWARD(glDeleteRenderbuffers)
TOLVEX_GL_FORWARD(glDeleteShader)
TOLVEX_GL_FORWARD(glDeleteTextures)
TOLVEX_GL_FORWARD(glDeleteVertexArrays)
TOLVEX_GL_FORWARD(glDepthFunc)
TOLVEX_GL_FORWARD(glDepthMask)
TOLVEX_GL_FORWARD(glDisable)
TOLVEX_GL_FORWARD(glDrawArrays)
TOLVEX_GL_FORWARD(glDrawBuffer)
TOLVEX_GL_FORWARD(glDrawElements)
TOLVEX_GL_FORWARD(glEnable)
TOLVEX_GL_FORWARD(glEnableVertexAttribArray)
TOLVEX_GL_FORWARD(glFinish)
TOLVEX_GL_FORWARD(glFramebufferRenderbuffer)
TOLVEX_GL_FORWARD(glFramebufferTexture2D)
TOLVEX_GL_FORWARD(glFrontFace)
TOLVEX_GL_FORWARD(glGenBuffers)
TOLVEX_GL_FORWARD(glGenFramebuffers)
TOLVEX_GL_FORWARD(glGenRenderbuffers)
TOLVEX_GL_FORWARD(glGenTextures)
TOLVEX_GL_FORWARD(glGenVertexArrays)
TOLVEX_GL_FORWARD(glGenerateMipmap)
TOLVEX_GL_FORWARD(glGetIntegerv)
TOLVEX_GL_FORWARD(glGetProgramInfoLog)
TOLVEX_GL_FORWARD(glGetProgramiv)
TOLVEX_GL_FORWARD(glGetShaderInfoLog)
TOLVEX_GL_FORWARD(glGetShaderiv)
TOLVEX_GL_FORWARD(glGetString)
TOLVEX_GL_FORWARD(glGetUniformLocation)
TOLVEX_GL_FORWARD(glLinkProgram)
TOLVEX_GL_FORWARD(glPixelStorei)
TOLVEX_GL_FORWARD(glPolygonOffset)
TOLVEX_GL_FORWARD(glReadBuffer)
TOLVEX_GL_FORWARD(glReadPixels)
TOLVEX_GL_FORWARD(glRenderbufferStorage)
TOLVEX_GL_FORWARD(glScissor)
TOLVEX_GL_FORWARD(glShaderSource)
TOLVEX_GL_FORWARD(glTexImage2D)
TOLVEX_GL_FORWARD(glTexParameteri)
TOLVEX_GL_FORWARD(glUniform1f)
TOLVEX_GL_FORWARD(glUniform1i)
TOLVEX_GL_FORWARD(glUniform2f)
TOLVEX_GL_FORWARD(glUniform3f)
TOLVEX_GL_FORWARD(glUniform4f)
TOLVEX_GL_FORWARD(glUniformMatrix4fv)
TOLVEX_GL_FORWARD(glUseProgram)
TOLVEX_GL_FORWARD(glVertexAttribPointer)
TOLVEX_GL_FORWARD(glViewport)
