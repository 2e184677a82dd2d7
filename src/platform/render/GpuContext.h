#pragma once
// Which GL context GPU objects belong to. Meshes, textures and materials outlive windows (named
// caches, templates, tests that open one window after another), so every GPU handle remembers
// the context it was made in: a handle from a closed context is dropped and made again instead of
// being deleted through a context that no longer exists.
#include <cstdint>

namespace engine {

class GpuContext {
public:
    // A new context is current (the window calls these).
    static void Began();
    static void Ended();
    // 0 while no context is current.
    static std::uint32_t Current();
};

// One GL object name tied to its context.
struct GpuHandle {
    unsigned id = 0;
    std::uint32_t context = 0;
    bool Valid() const { return id != 0 && context != 0 && context == GpuContext::Current(); }
    void Set(unsigned name) {
        id = name;
        context = GpuContext::Current();
    }
    void Forget() {
        id = 0;
        context = 0;
    }
};

} // namespace engine
