/*
 * Manages an offscreen target made of a colour texture, a framebuffer and an optional depth
 * renderbuffer. Sampling, drawing and reading back all go through Create, which builds the GL
 * objects on demand and reports failure while there is no GPU context. SetSize only drops them,
 * and the next use rebuilds them at the new size.
 */
#include "platform/render/RenderTexture.h"

#include <algorithm>
#include <unordered_map>

#include <epoxy/gl.h>

#include "platform/core/Log.h"
#include "platform/render/GlUtil.h"

namespace engine {

RenderTexture::RenderTexture(int width, int height, int depth)
    : width_(std::clamp(width, 1, 8192)), height_(std::clamp(height, 1, 8192)), depth_(depth <= 0 ? 0 : depth <= 16 ? 16 : 24) {
    wrapMode = TextureWrapMode::Clamp;
}

RenderTexture::~RenderTexture() { Release(); }

std::shared_ptr<RenderTexture> RenderTexture::Named(const std::string& name, int width, int height, int depth) {
    static std::unordered_map<std::string, std::weak_ptr<RenderTexture>> named;
    // A living texture is returned as it is, whatever size and depth were asked for.
    if (auto existing = named[name].lock()) return existing;
    auto made = std::make_shared<RenderTexture>(width, height, depth);
    made->name = name;
    named[name] = made;
    return made;
}

void RenderTexture::SetSize(int width, int height) {
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    // An unchanged size returns early, which keeps the GL objects and the picture in them.
    if (width == width_ && height == height_) return;
    Release();
    width_ = width;
    height_ = height;
}

void RenderTexture::Release() {
    if (fbo_.Valid()) glDeleteFramebuffers(1, &fbo_.id);
    if (color_.Valid()) glDeleteTextures(1, &color_.id);
    if (depthBuffer_.Valid()) glDeleteRenderbuffers(1, &depthBuffer_.id);
    // Forgetting the ids makes IsCreated false and lets Release run again, as the destructor may
    // do, without deleting anything twice.
    fbo_.Forget();
    color_.Forget();
    depthBuffer_.Forget();
}

bool RenderTexture::Create() {
    if (IsCreated()) return true;
    if (GpuContext::Current() == 0) return false;
    Release();
    // Creation can happen in the middle of other drawing, so the bound framebuffer is remembered
    // and put back below, whether or not the new one is complete.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint id = 0;
    glGenTextures(1, &id);
    color_.Set(id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    ApplyTextureSampling(filterMode, wrapMode, false);
    madeFilter_ = filterMode;
    madeWrap_ = wrapMode;

    glGenFramebuffers(1, &id);
    fbo_.Set(id);
    glBindFramebuffer(GL_FRAMEBUFFER, id);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_.id, 0);
    if (depth_ > 0) {
        glGenRenderbuffers(1, &id);
        depthBuffer_.Set(id);
        glBindRenderbuffer(GL_RENDERBUFFER, id);
        glRenderbufferStorage(GL_RENDERBUFFER, depth_ == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, id);
    }
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        Log::Error("Render texture \"" + name + "\" (" + std::to_string(width_) + "x" + std::to_string(height_) +
                   ") could not be made on this GPU");
        Release();
        return false;
    }
    return true;
}

unsigned RenderTexture::NativeHandle() {
    if (!Create()) return 0;
    // The filter and wrap settings can change after creation, so they are compared with those last
    // applied and sent to GL only when they differ.
    if (madeWrap_ != wrapMode || madeFilter_ != filterMode) {
        glBindTexture(GL_TEXTURE_2D, color_.id);
        ApplyTextureSampling(filterMode, wrapMode, false);
        madeFilter_ = filterMode;
        madeWrap_ = wrapMode;
    }
    return color_.id;
}

// Leaves the framebuffer bound and does not set the viewport; both are up to the caller.
bool RenderTexture::BindForDrawing() {
    if (!Create()) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_.id);
    return true;
}

// Returns an empty vector when the target cannot be made, so check the size before indexing.
std::vector<std::uint8_t> RenderTexture::ReadPixels() {
    if (!Create()) return {};
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_.id);
    auto pixels = ReadBoundFramebuffer(width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return pixels;
}

} // namespace engine
