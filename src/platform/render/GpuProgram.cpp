/*
 * Compiles two shader stages, links them into one program and feeds its uniforms by name. Build
 * comes first, then Use, then the Set calls, because glUniform writes to the program in use while
 * Location asks the one held here.
 */
#include "platform/render/GpuProgram.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

namespace engine {

namespace {

GLuint Compile(GLenum kind, std::string_view source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.data();
    // The length is passed because a string_view need not end in a null character.
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GpuProgram::~GpuProgram() {
    if (handle_.Valid()) glDeleteProgram(handle_.id);
}

bool GpuProgram::Build(std::string_view vertexSource, std::string_view fragmentSource, std::string& error) {
    // Valid() is false for a program from a closed context, so such a name is only forgotten and
    // never deleted in the new context, where the same number may belong to something else.
    if (handle_.Valid()) glDeleteProgram(handle_.id);
    handle_.Forget();
    // Locations belong to one linked program, so the cache must not outlive it.
    locations_.clear();
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Shaders still attached are only marked here; GL frees them when the program itself is
    // deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        glDeleteProgram(program);
        return false;
    }
    handle_.Set(program);
    return true;
}

void GpuProgram::Use() const { glUseProgram(handle_.id); }

int GpuProgram::Location(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    const int loc = glGetUniformLocation(handle_.id, name);
    // A name the program lacks gives -1, which is cached too; glUniform ignores location -1, so
    // setting an unused uniform does nothing.
    locations_.emplace(name, loc);
    return loc;
}

void GpuProgram::Set(const char* name, int v) { glUniform1i(Location(name), v); }
void GpuProgram::Set(const char* name, float v) { glUniform1f(Location(name), v); }
void GpuProgram::Set(const char* name, Vector2 v) { glUniform2f(Location(name), v.x, v.y); }
void GpuProgram::Set(const char* name, Vector3 v) { glUniform3f(Location(name), v.x, v.y, v.z); }
void GpuProgram::Set(const char* name, Vector4 v) { glUniform4f(Location(name), v.x, v.y, v.z, v.w); }
void GpuProgram::Set(const char* name, const glm::mat4& m) {
    glUniformMatrix4fv(Location(name), 1, GL_FALSE, glm::value_ptr(m));
}

} // namespace engine
