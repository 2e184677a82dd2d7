#pragma once
// A view of the world drawn by the renderer, in order of depth (lower first). By default a
// camera looks along its object's +z with +x to the right of the picture and +y up. Mirrors and
// other special views may replace its view and projection matrices; both follow GL's clip-space
// convention (depth from -1 at the near plane to 1 at the far plane) in the game's left-handed
// view axes (+z ahead).
#include <functional>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/Component.h"
#include "platform/core/Mathf.h"
#include "platform/render/RenderTexture.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera final : public Component {
public:
    float depth = 0.0f;
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    // Normalized viewport: x, y of the bottom-left corner, width, height (0..1 of the target).
    Vector4 rect{0, 0, 1, 1};
    // Draws into this texture instead of the screen when set.
    std::shared_ptr<RenderTexture> targetTexture;
    // Bit i set: objects on layer i are drawn.
    int cullingMask = -1;
    bool orthographic = false;
    float orthographicSize = 5.0f; // half the view's height

    // Width over height of the viewport, unless set.
    float aspect() const;
    void SetAspect(float aspect) { aspectOverride_ = aspect; }
    void ResetAspect() { aspectOverride_ = 0.0f; }
    int pixelWidth() const;
    int pixelHeight() const;
    // Viewport in pixels of the target: x, y (bottom left), width, height.
    glm::ivec4 pixelRect() const;

    glm::mat4 worldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const glm::mat4& m);
    void ResetWorldToCameraMatrix() { hasView_ = false; }
    glm::mat4 projectionMatrix() const;
    void SetProjectionMatrix(const glm::mat4& m);
    void ResetProjectionMatrix() { hasProjection_ = false; }
    // The projection with its near plane moved onto `clipPlane` (a, b, c, d in camera space,
    // the kept side where a·x + b·y + c·z + d > 0), for views that must not see behind a mirror.
    glm::mat4 CalculateObliqueMatrix(Vector4 clipPlane) const;

    // x, y from (0,0) at the bottom left of the viewport to (1,1) at the top right; z is the
    // distance ahead of the camera (negative behind it).
    Vector3 WorldToViewportPoint(Vector3 world) const;
    // The same in pixels of the target, from its bottom left.
    Vector3 WorldToScreenPoint(Vector3 world) const;

    // Draws this camera now, even when disabled (reflection cameras render only on request).
    void Render();

    // The first enabled camera tagged "MainCamera".
    static Camera* main();
    // The camera being drawn right now (also during OnWillRenderObject), or null.
    static Camera* current();
    static std::vector<Camera*> allCameras();

    // Runs whenever any camera is about to draw, before its objects are gathered.
    using DrawHook = std::function<void(Camera&)>;
    static int AddPreRenderHook(DrawHook hook);
    static void RemovePreRenderHook(int id);

private:
    friend class Renderer;
    static void RunPreRenderHooks(Camera& camera);
    static void SetCurrent(Camera* camera);
    float aspectOverride_ = 0.0f;
    bool hasView_ = false;
    bool hasProjection_ = false;
    glm::mat4 view_{1.0f};
    glm::mat4 projection_{1.0f};
};

} // namespace engine
