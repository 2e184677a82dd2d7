#pragma once
// The rendering module: each frame it draws every enabled camera in order of depth (each into
// its target texture or viewport of the screen), then the overlays (the UI), saves a requested
// screenshot and presents the frame.
//
// For each camera: the "about to draw" hooks run, the visible renderers are gathered (layer mask,
// view frustum) and OnWillRenderObject runs on every component of their objects, then the sun's
// shadow map is drawn, the target cleared (solid colour or depth only), opaque surfaces drawn
// near to far, the sky behind them (for skybox cameras), then transparent surfaces far to near.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/Module.h"
#include "platform/render/GpuProgram.h"
#include "platform/render/ShadowMap.h"

namespace engine {

class Camera;
class Light;
class Material;
class Mesh;
class MeshRenderer;
class Window;
struct Bounds;

class Renderer final : public Module {
public:
    // `window` may be null (drawing into render textures with some other context current).
    explicit Renderer(Window* window);
    ~Renderer() override;

    void Render(World& world) override;
    // Draws one camera now, into its target (Camera::Render comes here).
    void RenderCamera(Camera& camera);

    // Saves the next finished frame as PNG, to `path` or (empty) to a new file in the default
    // screenshot folder. The result is logged and kept in lastScreenshot*.
    void RequestScreenshot(std::string path = "");
    const std::string& lastScreenshotPath() const { return lastScreenshotPath_; }
    bool lastScreenshotSaved() const { return lastScreenshotSaved_; }

    // Drawn after every camera, in order of id (the UI registers here).
    int AddOverlay(std::function<void()> draw);
    void RemoveOverlay(int id);

    // Present the frame at the end of Render (off for tests that read the back buffer later).
    bool swapBuffers = true;
    float shadowDistance = 80.0f;
    // 1024 keeps software GL near 45 fps at 720p with shadows; 2048 costs it about 15 ms a frame.
    int shadowResolution = 1024;
    // 0 draws without shadows (mirror views turn it down for their extra pass).
    int pixelLightCount = 4;
    // Mirrored views flip the winding of every triangle.
    static bool invertCulling;

    struct Stats {
        int cameras = 0;
        int drawCalls = 0;
        int triangles = 0;
        int shadowCasters = 0;
    };
    // Counts of the last finished frame.
    const Stats& lastFrameStats() const { return lastStats_; }

private:
    struct Item;
    bool EnsurePrograms();
    void Gather(Camera& camera, const glm::mat4& viewProjection, std::vector<Item>& out);
    Light* FindSun() const;
    bool DrawShadows(const Light& sun, const glm::mat4& view, const glm::mat4& projection, glm::mat4& lightViewProjection);
    void DrawSky(const glm::mat4& view, const glm::mat4& projection, const Light* sun);
    void DrawItems(std::vector<Item>& items, bool transparent, const Light* sun, bool shadows);
    void SaveScreenshot();

    Window* window_;
    GpuProgram surface_;
    GpuProgram shadow_;
    GpuProgram sky_;
    GpuHandle skyVao_;
    ShadowMap shadowMap_;
    bool programsFailed_ = false;
    int depth_ = 0;
    std::map<int, std::function<void()>> overlays_;
    int nextOverlay_ = 1;
    bool screenshotRequested_ = false;
    std::string screenshotPath_;
    std::string lastScreenshotPath_;
    bool lastScreenshotSaved_ = false;
    Stats stats_;
    Stats lastStats_;
    glm::mat4 lightViewProjection_{1.0f};
    Vector3 cameraPosition_{0.0f};
    glm::mat4 view_{1.0f};
    glm::mat4 projection_{1.0f};
};

} // namespace engine
