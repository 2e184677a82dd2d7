/*
 * Owns a depth-only framebuffer and works out the light's matrix for it. Ensure must succeed
 * first, because Fit and BeginPass both read the resolution it stores. Fit encloses the near part
 * of the camera's view in a sphere, puts an orthographic box around that sphere and shifts the
 * result to whole texels. BeginPass then binds and clears the target, and leaves it bound for the
 * casters to be drawn with Fit's matrix.
 */
#include "platform/render/ShadowMap.h"

#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

ShadowMap::~ShadowMap() {
    if (fbo_.Valid()) glDeleteFramebuffers(1, &fbo_.id);
    if (texture_.Valid()) glDeleteTextures(1, &texture_.id);
}

bool ShadowMap::Ensure(int resolution) {
    // Clamped before the comparison below, so asking for 100 again matches the stored 256 and does
    // not remake the target.
    resolution = std::clamp(resolution, 256, 8192);
    if (fbo_.Valid() && texture_.Valid() && resolution == resolution_) return true;
    if (GpuContext::Current() == 0) return false;
    if (fbo_.Valid()) glDeleteFramebuffers(1, &fbo_.id);
    if (texture_.Valid()) glDeleteTextures(1, &texture_.id);
    GLuint id = 0;
    glGenTextures(1, &id);
    texture_.Set(id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling returns the result of comparing a reference depth with the stored one, not the
    // depth itself; linear filtering then blends neighbouring results.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &id);
    fbo_.Set(id);
    glBindFramebuffer(GL_FRAMEBUFFER, id);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_.id, 0);
    // There is no colour attachment, so colour drawing and reading are switched off.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Zero after a failure can never equal a clamped request, so the next call tries again.
    resolution_ = ok ? resolution : 0;
    return ok;
}

glm::mat4 ShadowMap::Fit(const glm::mat4& view, const glm::mat4& projection, Vector3 lightDirection, float distance) const {
    // The slice of the view from the near plane to `distance`, as eight corners in the world.
    const glm::mat4 inverse = glm::inverse(projection * view);
    const glm::mat4 cameraToWorld = glm::inverse(view);
    const Vector3 eye = Vector3(cameraToWorld[3]);
    Vector3 corners[8];
    int k = 0;
    // z is the outermost loop, so corners 0-3 lie on the near plane and 4-7 on the far one; the
    // pull-in loop below depends on that order.
    for (float z : {-1.0f, 1.0f})
        for (float y : {-1.0f, 1.0f})
            for (float x : {-1.0f, 1.0f}) {
                const Vector4 p = inverse * Vector4(x, y, z, 1.0f);
                corners[k++] = Vector3(p) / p.w;
            }
    // Pull the far corners in to the shadow distance along their rays.
    for (int i = 4; i < 8; ++i) {
        const Vector3 ray = corners[i] - eye;
        const float length = glm::length(ray);
        if (length > distance && length > 0.0f) corners[i] = eye + ray * (distance / length);
    }
    Vector3 centre(0.0f);
    for (const Vector3& c : corners) centre += c;
    centre /= 8.0f;
    float radius = 0.0f;
    for (const Vector3& c : corners) radius = std::max(radius, glm::length(c - centre));
    // Rounding up hides small float changes in the radius as the camera turns, which would
    // otherwise change the texel size and make shadow edges shimmer.
    radius = std::max(std::ceil(radius), 1.0f);

    const Vector3 dir = Vec::Normalized(lightDirection);
    // A light pointing almost straight up or down is nearly parallel to +y, which would leave
    // lookAt without a usable sideways axis.
    const Vector3 up = std::abs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    // Casters up to 200 units behind the covered sphere (hills, tall props) still cast into it.
    const float back = radius + 200.0f;
    glm::mat4 lightView = glm::lookAtLH(centre - dir * back, centre, up);
    const glm::mat4 lightProjection = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, back + radius);
    // With radius 50 and resolution 2048 a texel covers 100 / 2048, about 0.049 units.
    texelWorld_ = 2.0f * radius / static_cast<float>(std::max(resolution_, 1));
    // Snap the centre to the texel grid in light space.
    glm::mat4 vp = lightProjection * lightView;
    // The world origin serves as a fixed reference point. At resolution 2048, x = 0.3004 is texel
    // 307.61; it rounds to 308, so everything shifts by 0.39 / 1024.
    Vector4 origin = vp * Vector4(0, 0, 0, 1);
    const float half = static_cast<float>(std::max(resolution_, 1)) * 0.5f;
    const Vector2 texel(origin.x * half, origin.y * half);
    const Vector2 offset = (glm::round(texel) - texel) / half;
    glm::mat4 snap(1.0f);
    snap[3][0] = offset.x;
    snap[3][1] = offset.y;
    return snap * vp;
}

void ShadowMap::BeginPass() {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_.id);
    glViewport(0, 0, resolution_, resolution_);
    // glClear obeys the scissor box and the depth mask, so both are reset before it; otherwise old
    // depths could survive.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

} // namespace engine
