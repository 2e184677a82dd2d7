#pragma once
// A linked GLSL program with its uniform locations looked up once by name.
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/mat4x4.hpp>

#include "platform/core/Mathf.h"
#include "platform/render/GpuContext.h"

namespace engine {

class GpuProgram {
public:
    GpuProgram() = default;
    ~GpuProgram();
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    // Compiles and links for the current context; false with the compiler's message in `error`.
    bool Build(std::string_view vertexSource, std::string_view fragmentSource, std::string& error);
    bool valid() const { return handle_.Valid(); }
    void Use() const;

    int Location(const char* name);
    void Set(const char* name, int v);
    void Set(const char* name, float v);
    void Set(const char* name, Vector2 v);
    void Set(const char* name, Vector3 v);
    void Set(const char* name, Vector4 v);
    void Set(const char* name, const glm::mat4& m);

private:
    GpuHandle handle_;
    std::unordered_map<std::string, int> locations_;
};

} // namespace engine
