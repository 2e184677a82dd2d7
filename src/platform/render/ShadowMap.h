#pragma once
// The sun's depth map: rendered from the light over the part of the camera's view nearest to it,
// and looked up by lit surfaces with hardware depth comparison.
#include <glm/mat4x4.hpp>

#include "platform/core/Mathf.h"
#include "platform/render/GpuContext.h"

namespace engine {

class ShadowMap {
public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    // Makes (or remakes at a new size) the depth target; false when the GPU refuses it.
    bool Ensure(int resolution);
    // The light's view-projection covering the view of (`view`, `projection`) out to `distance`,
    // snapped to whole texels so that shadows stay still while the camera moves.
    glm::mat4 Fit(const glm::mat4& view, const glm::mat4& projection, Vector3 lightDirection, float distance) const;
    // Binds the target for drawing depth and clears it.
    void BeginPass();
    unsigned texture() const { return texture_.id; }
    int resolution() const { return resolution_; }
    // World units covered by one texel of the last fit.
    float texelWorldSize() const { return texelWorld_; }

private:
    GpuHandle fbo_, texture_;
    int resolution_ = 0;
    mutable float texelWorld_ = 0.0f;
};

} // namespace engine
