/*
 * Turns a camera's settings into the matrices and pixel rectangle used for drawing, and maps world
 * points onto its picture. The viewport rectangle gives the aspect, the aspect feeds the
 * projection, and view and projection together place a point; a matrix set by hand replaces the
 * computed one until it is reset. The hook table and the current camera are shared by all cameras.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"

namespace engine {

namespace {

// A plain pointer that owns nothing; it holds whatever SetCurrent was last given.
Camera* currentCamera = nullptr;
int nextHookId = 1;

// Built on first use, so hooks can be added even while other globals are still being constructed.
// The map's key order runs them in order of registration.
std::map<int, Camera::DrawHook>& Hooks() {
    static std::map<int, Camera::DrawHook> hooks;
    return hooks;
}

} // namespace

float Camera::aspect() const {
    if (aspectOverride_ > 0.0f) return aspectOverride_;
    const glm::ivec4 r = pixelRect();
    // A viewport without height would divide by zero, so it counts as square.
    return r.w > 0 ? static_cast<float>(r.z) / static_cast<float>(r.w) : 1.0f;
}

glm::ivec4 Camera::pixelRect() const {
    const int tw = targetTexture ? targetTexture->width() : Screen::width();
    const int th = targetTexture ? targetTexture->height() : Screen::height();
    const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    const float x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
    // Both edges are rounded, and the size is their difference, so neighbouring viewports share an
    // edge without gap or overlap. On a target 101 pixels wide, a left half covers 0 to 51 and a
    // right half starts at 51 with width 50.
    const int px = static_cast<int>(std::lround(x0 * tw)), py = static_cast<int>(std::lround(y0 * th));
    return {px, py, std::max(0, static_cast<int>(std::lround(x1 * tw)) - px),
            std::max(0, static_cast<int>(std::lround(y1 * th)) - py)};
}

int Camera::pixelWidth() const { return pixelRect().z; }
int Camera::pixelHeight() const { return pixelRect().w; }

glm::mat4 Camera::worldToCameraMatrix() const {
    if (hasView_) return view_;
    const Transform& t = transform();
    // Scale never reaches the view: a camera under a scaled car still sees the world true.
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(world);
}

void Camera::SetWorldToCameraMatrix(const glm::mat4& m) {
    view_ = m;
    hasView_ = true;
}

glm::mat4 Camera::projectionMatrix() const {
    if (hasProjection_) return projection_;
    // The clamps keep the matrix finite: near stays above zero for the perspective divide, and far
    // is pushed beyond near.
    const float n = std::max(nearClipPlane, 1e-4f);
    const float f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        const float h = std::max(orthographicSize, 1e-4f), w = h * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    const float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
    return glm::perspectiveLH_NO(fov * Mathf::Deg2Rad, aspect(), n, f);
}

void Camera::SetProjectionMatrix(const glm::mat4& m) {
    projection_ = m;
    hasProjection_ = true;
}

// Starts from projectionMatrix(), so a matrix set by hand is the one that gets altered. Reset it
// first to start from the lens fields again.
glm::mat4 Camera::CalculateObliqueMatrix(Vector4 clipPlane) const {
    // Lengyel's oblique near plane: the third row becomes the plane, scaled so that the far
    // corner opposite the plane stays on the far plane.
    glm::mat4 p = projectionMatrix();
    auto sign = [](float v) { return v > 0.0f ? 1.0f : v < 0.0f ? -1.0f : 0.0f; };
    const Vector4 q = glm::inverse(p) * Vector4(sign(clipPlane.x), sign(clipPlane.y), 1.0f, 1.0f);
    const float d = glm::dot(clipPlane, q);
    // A plane that gives no usable scale leaves the projection as it was.
    if (std::abs(d) < 1e-12f) return p;
    const Vector4 c = clipPlane * (2.0f / d);
    const Vector4 row4(p[0][3], p[1][3], p[2][3], p[3][3]);
    // GLM indexes by column first, so p[col][2] walks the third row. Subtracting the fourth row
    // makes clip z equal -w exactly where the plane equation is zero, which is GL's near plane.
    for (int col = 0; col < 4; ++col) p[col][2] = c[col] - row4[col];
    return p;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector4 view = worldToCameraMatrix() * Vector4(world, 1.0f);
    const Vector4 clip = projectionMatrix() * view;
    const float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
    return Vector3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 v = WorldToViewportPoint(world);
    const glm::ivec4 r = pixelRect();
    return Vector3(r.x + v.x * r.z, r.y + v.y * r.w, v.z);
}

void Camera::Render() {
    if (World* w = World::Current())
        if (Renderer* renderer = w->GetModule<Renderer>()) renderer->RenderCamera(*this);
}

Camera* Camera::main() {
    World* w = World::Current();
    if (!w) return nullptr;
    for (Camera* c : w->FindObjectsOfType<Camera>())
        if (c->enabled() && c->CompareTag("MainCamera")) return c;
    return nullptr;
}

Camera* Camera::current() { return currentCamera; }

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    if (World* w = World::Current())
        for (Camera* c : w->FindObjectsOfType<Camera>())
            if (c->enabled()) out.push_back(c);
    return out;
}

int Camera::AddPreRenderHook(DrawHook hook) {
    const int id = nextHookId++;
    Hooks().emplace(id, std::move(hook));
    return id;
}

void Camera::RemovePreRenderHook(int id) { Hooks().erase(id); }

// A hook removed by an earlier one still runs in this pass, and one added now waits for the next.
void Camera::RunPreRenderHooks(Camera& camera) {
    // A hook may add or remove hooks: run over a snapshot.
    std::vector<DrawHook> hooks;
    for (auto& [id, hook] : Hooks()) hooks.push_back(hook);
    for (auto& hook : hooks) hook(camera);
}

void Camera::SetCurrent(Camera* camera) { currentCamera = camera; }

} // namespace engine
