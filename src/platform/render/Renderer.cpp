/*
 * Draws a world through OpenGL: Render goes through the enabled cameras, and RenderCamera turns
 * each into a list of Items that DrawItems passes over twice, once for opaque and once for
 * transparent materials. Gather fills that list and calls OnWillRenderObject, which may come back
 * into RenderCamera for another camera. The shadow map and the view_, projection_,
 * lightViewProjection_ and cameraPosition_ members are shared by all nesting levels, so they are
 * filled only after Gather returns. The GL programs are built when the first camera is drawn with
 * a context current.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <array>

#include <epoxy/gl.h>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/GlUtil.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screen.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Shaders.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Window.h"

namespace engine {

bool Renderer::invertCulling = false;

// One submesh waiting to be drawn within a single RenderCamera call. The shared pointers keep mesh
// and material alive even if the object drops them before the draw. The distance runs from the eye
// to the object's origin, not to its bounds, and decides the draw order.
struct Renderer::Item {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    SubMesh sub;
    glm::mat4 model{1.0f};
    bool receiveShadows = true;
    float distance = 0.0f;
};

namespace {

// A camera drawing itself from its own OnWillRenderObject (or mirrors facing each other) stops
// here instead of recursing without end.
constexpr int kMaxNestedCameras = 4;

using Planes = std::array<Vector4, 6>;

// A point is inside when x, y and z lie between -w and w in clip space, so each plane is the
// matrix's fourth row plus or minus another row. glm indexes the column first, hence
// m[column][row]. With the identity matrix the first plane is (1, 0, 0, 1), meaning x + 1 >= 0.
// The planes are not normalised, which is enough for a sign test.
Planes FrustumPlanes(const glm::mat4& m) {
    const Vector4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vector4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vector4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vector4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

// Adds the box's half size along the plane normal to the centre's value, which tests the corner
// furthest inside. Against plane (1, 0, 0, 1) with extent 1, a centre at x = -1.5 gives 0.5 and
// stays, while x = -3 gives -1 and is rejected. A box near a frustum corner can pass without being
// visible, which only costs a wasted draw.
bool Intersects(const Planes& planes, const Bounds& b) {
    for (const Vector4& p : planes) {
        const Vector3 n(p);
        const float reach = glm::dot(glm::abs(n), b.extents);
        if (glm::dot(n, b.center) + p.w + reach < 0.0f) return false;
    }
    return true;
}

// The range check comes first because shifting by a negative count or by 32 and more is undefined.
// Mask 5 holds layers 0 and 2, so layer 1 gives false.
bool OnLayer(int mask, int layer) { return layer >= 0 && layer < 32 && (static_cast<unsigned>(mask) >> layer) & 1u; }

// Reads invertCulling at each call, so a mirrored view has to set it before its camera is drawn
// and put it back afterwards.
void ApplyCulling() {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Triangles wind clockwise seen from the front; a mirrored view sees them the other way.
    glFrontFace(Renderer::invertCulling ? GL_CCW : GL_CW);
}

} // namespace

Renderer::Renderer(Window* window) : window_(window) {}

Renderer::~Renderer() {
    if (skyVao_.Valid()) glDeleteVertexArrays(1, &skyVao_.id);
}

// Ids count up from 1 and are not reused, so the map's key order is also the order of
// registration.
int Renderer::AddOverlay(std::function<void()> draw) {
    const int id = nextOverlay_++;
    overlays_.emplace(id, std::move(draw));
    return id;
}

void Renderer::RemoveOverlay(int id) { overlays_.erase(id); }

// Only records the request; Render carries it out at the end of a frame, and a second call before
// then replaces the first path.
void Renderer::RequestScreenshot(std::string path) {
    screenshotRequested_ = true;
    screenshotPath_ = std::move(path);
}

// A failed build is remembered, so the error is logged once and later calls return early. A
// missing context is not remembered, so the next call tries again.
bool Renderer::EnsurePrograms() {
    if (surface_.valid() && shadow_.valid() && sky_.valid() && skyVao_.Valid()) return true;
    if (GpuContext::Current() == 0 || programsFailed_) return false;
    std::string error;
    if (!surface_.Build(shaders::kSurfaceVertex, shaders::kSurfaceFragment, error) ||
        !shadow_.Build(shaders::kShadowVertex, shaders::kShadowFragment, error) ||
        !sky_.Build(shaders::kSkyVertex, shaders::kSkyFragment, error)) {
        Log::Error("The renderer's shaders do not build on this GPU, nothing is drawn: " + error);
        programsFailed_ = true;
        return false;
    }
    // A core profile needs a vertex array bound for every draw, even for the sky triangle, which
    // has no vertex data.
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    skyVao_.Set(vao);
    surface_.Use();
    // The program keeps its sampler units, so setting them once is enough; they must match the
    // texture units DrawItems binds.
    surface_.Set("uMainTex", 0);
    surface_.Set("uShadowMap", 1);
    surface_.Set("uReflectionTex", 2);
    return true;
}

void Renderer::Render(World& world) {
    if (GpuContext::Current() == 0) return;
    stats_ = {};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, Screen::width(), Screen::height());
    // glClear obeys the scissor box and the write masks, so state left by earlier drawing could
    // keep parts of the old frame.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    std::vector<Camera*> cameras;
    for (Camera* c : world.FindObjectsOfType<Camera>())
        if (c->enabled()) cameras.push_back(c);
    // Stable, so cameras of equal depth keep the order they were found in: depths 0, -1, 0 draw as
    // -1, then the two zeros.
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    for (Camera* c : cameras) RenderCamera(*c);

    // Each camera sets its own viewport, so the overlays need the whole screen back.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, Screen::width(), Screen::height());
    // Walks a copy, because a callback that removes an overlay could invalidate the iterator; such
    // changes count from the next frame.
    auto overlays = overlays_;
    for (auto& [id, draw] : overlays) draw();

    if (window_ && window_->ConsumeScreenshotKey()) RequestScreenshot();
    // Taken after the overlays so that they are in the picture, and before Swap, after which the
    // back buffer's contents are undefined.
    if (screenshotRequested_) SaveScreenshot();
    lastStats_ = stats_;
    if (window_ && swapBuffers) window_->Swap();
}

void Renderer::SaveScreenshot() {
    // Cleared first, so a failed save is reported once and not retried every frame.
    screenshotRequested_ = false;
    const std::string path = screenshotPath_.empty() ? Screenshot::NextDefaultPath() : screenshotPath_;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const int w = Screen::width(), h = Screen::height();
    if (window_) glReadBuffer(GL_BACK);
    std::string error;
    lastScreenshotPath_ = path;
    lastScreenshotSaved_ = Screenshot::WritePng(path, w, h, ReadBoundFramebuffer(w, h), error);
    if (lastScreenshotSaved_) Log::Info("Screenshot saved to " + path);
    else Log::Error("Screenshot not saved: " + error);
}

// The first enabled directional light found is taken. Null is a normal result: the passes then use
// a black light and no shadows.
Light* Renderer::FindSun() const {
    World* w = World::Current();
    if (!w) return nullptr;
    for (Light* l : w->FindObjectsOfType<Light>())
        if (l->enabled() && l->type == LightType::Directional) return l;
    return nullptr;
}

// Works in three steps: collect what the camera sees, run the hooks, then build the items. The
// hooks may change the scene, so the last step checks activity and mesh again, but the model
// matrix stays the one taken before the hooks.
void Renderer::Gather(Camera& camera, const glm::mat4& viewProjection, std::vector<Item>& out) {
    World* world = camera.gameObject().world();
    if (!world) return;
    const Planes planes = FrustumPlanes(viewProjection);
    // The inverse view matrix takes the camera's origin into the world, so its last column is the
    // eye position.
    const Vector3 eye = Vector3(glm::inverse(camera.worldToCameraMatrix())[3]);
    struct Seen {
        GameObject* object;
        MeshRenderer* renderer; // null for text
        TextMesh* text;
        glm::mat4 model;
    };
    std::vector<Seen> seen;
    const long long frame = world->time().frameCount;
    for (MeshRenderer* r : world->FindObjectsOfType<MeshRenderer>()) {
        if (!r->enabled() || !OnLayer(camera.cullingMask, r->gameObject().layer)) continue;
        const MeshFilter* filter = r->GetComponent<MeshFilter>();
        if (!filter || !filter->sharedMesh || r->sharedMaterials.empty()) continue;
        const glm::mat4 model = r->transform().localToWorldMatrix();
        if (!Intersects(planes, filter->sharedMesh->bounds.Transformed(model))) continue;
        r->visibleFrame_ = frame;
        seen.push_back({&r->gameObject(), r, nullptr, model});
    }
    for (TextMesh* t : world->FindObjectsOfType<TextMesh>()) {
        if (!t->enabled() || !OnLayer(camera.cullingMask, t->gameObject().layer) || !t->mesh()) continue;
        const glm::mat4 model = t->transform().localToWorldMatrix();
        if (!Intersects(planes, t->mesh()->bounds.Transformed(model))) continue;
        seen.push_back({&t->gameObject(), nullptr, t, model});
    }

    // Once per object per camera, before anything of it is drawn (mirrors render their
    // reflection from here).
    std::vector<GameObject*> told;
    for (const Seen& s : seen) {
        if (std::find(told.begin(), told.end(), s.object) != told.end()) continue;
        told.push_back(s.object);
        // Gathered into a separate list first, since a hook that adds or removes components would
        // disturb the one being walked.
        std::vector<Component*> components;
        for (auto& c : s.object->components()) components.push_back(c.get());
        for (Component* c : components)
            if (c->isActiveAndEnabled()) c->OnWillRenderObject();
    }

    for (const Seen& s : seen) {
        if (s.renderer) {
            if (!s.renderer->isActiveAndEnabled()) continue;
            const MeshFilter* filter = s.renderer->GetComponent<MeshFilter>();
            if (!filter || !filter->sharedMesh) continue;
            const auto& mesh = filter->sharedMesh;
            const auto& materials = s.renderer->sharedMaterials;
            for (int i = 0; i < mesh->subMeshCount(); ++i) {
                // Submeshes beyond the material list share its last entry: three submeshes with
                // two materials use 0, 1, 1.
                const auto& material = materials[std::min<std::size_t>(static_cast<std::size_t>(i), materials.size() - 1)];
                if (!material) continue;
                out.push_back(Item{mesh, material, mesh->GetSubMesh(i), s.model, s.renderer->receiveShadows,
                                   glm::distance(eye, Vector3(s.model[3]))});
            }
        } else if (s.text->isActiveAndEnabled() && s.text->mesh()) {
            out.push_back(Item{s.text->mesh(), s.text->material(), s.text->mesh()->GetSubMesh(0), s.model, false,
                               glm::distance(eye, Vector3(s.model[3]))});
        }
    }
}

// Casters are tested against the light's frustum and not the camera's, so an object outside the
// picture can still throw its shadow into it. The camera's layer mask plays no part. On false,
// lightViewProjection is left untouched and the frame goes on without shadows.
bool Renderer::DrawShadows(const Light& sun, const glm::mat4& view, const glm::mat4& projection,
                           glm::mat4& lightViewProjection) {
    if (!shadowMap_.Ensure(shadowResolution)) return false;
    lightViewProjection = shadowMap_.Fit(view, projection, sun.transform().forward(), shadowDistance);
    World* world = sun.gameObject().world();
    shadowMap_.BeginPass();
    shadow_.Use();
    shadow_.Set("uLightViewProjection", lightViewProjection);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both faces cast: thin parts (a spoiler, a sign) would otherwise lose their shadow.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the light, more so on slopes, so that surfaces do not
    // shadow themselves through rounding.
    glPolygonOffset(1.5f, 3.0f);
    const Planes planes = FrustumPlanes(lightViewProjection);
    DriverDrawScope drawing;
    for (MeshRenderer* r : world->FindObjectsOfType<MeshRenderer>()) {
        if (!r->enabled() || !r->castShadows) continue;
        const MeshFilter* filter = r->GetComponent<MeshFilter>();
        if (!filter || !filter->sharedMesh || r->sharedMaterials.empty()) continue;
        const glm::mat4 model = r->transform().localToWorldMatrix();
        if (!Intersects(planes, filter->sharedMesh->bounds.Transformed(model))) continue;
        if (!filter->sharedMesh->Bind()) continue;
        shadow_.Set("uModel", model);
        // Draws the whole index list at once, since depth needs no material; transparent submeshes
        // therefore cast too.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(filter->sharedMesh->triangles.size()), GL_UNSIGNED_INT, nullptr);
        ++stats_.shadowCasters;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    return true;
}

void Renderer::DrawSky(const glm::mat4& view, const glm::mat4& projection, const Light* sun) {
    const RenderSettings& settings = RenderSettings::Active();
    glEnable(GL_DEPTH_TEST);
    // The sky triangle lies at depth 1.0, the same as the cleared buffer, so a strict GL_LESS
    // would reject it everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    sky_.Use();
    sky_.Set("uInverseViewProjection", glm::inverse(projection * view));
    sky_.Set("uTop", Vector3(settings.skyTopColor));
    sky_.Set("uHorizon", Vector3(settings.skyHorizonColor));
    sky_.Set("uGround", Vector3(settings.skyGroundColor));
    sky_.Set("uSunDirection", sun ? sun->transform().forward() : Vector3(0, -1, 0));
    sky_.Set("uSunColor", sun ? Vector3(sun->color) * sun->intensity : Vector3(0.0f));
    sky_.Set("uSunGlow", settings.sunGlow);
    glBindVertexArray(skyVao_.id);
    {
        DriverDrawScope drawing;
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glDepthMask(GL_TRUE);
}

// Each call handles the items whose material matches `transparent` and sets all its uniforms and
// GL state itself, because the sky or a nested camera may have run in between.
void Renderer::DrawItems(std::vector<Item>& items, bool transparent, const Light* sun, bool shadows) {
    const RenderSettings& settings = RenderSettings::Active();
    surface_.Use();
    surface_.Set("uView", view_);
    surface_.Set("uProjection", projection_);
    surface_.Set("uCameraPosition", cameraPosition_);
    surface_.Set("uLightViewProjection", lightViewProjection_);
    surface_.Set("uLightDirection", sun ? Vec::Normalized(sun->transform().forward()) : Vector3(0, -1, 0));
    surface_.Set("uLightColor", sun ? Vector3(sun->color) * sun->intensity : Vector3(0.0f));
    surface_.Set("uAmbient", Vector3(settings.ambientLight));
    surface_.Set("uShadowStrength", sun ? std::clamp(sun->shadowStrength, 0.0f, 1.0f) : 0.0f);
    surface_.Set("uShadowBias", sun ? sun->shadowBias : 0.0f);
    // The lower bound avoids dividing by zero while no shadow map exists. At resolution 1024 a
    // texel is 1/1024 of the map.
    surface_.Set("uShadowTexel", 1.0f / static_cast<float>(std::max(shadowMap_.resolution(), 1)));
    surface_.Set("uSoftShadows", sun && sun->shadows == LightShadows::Soft ? 1 : 0);
    surface_.Set("uShadowNormalOffset", sun ? shadowMap_.texelWorldSize() * sun->shadowNormalBias : 0.0f);
    // Shifted by one so that 0 can mean no fog in the shader.
    surface_.Set("uFogMode", settings.fog ? static_cast<int>(settings.fogMode) + 1 : 0);
    surface_.Set("uFogColor", Vector3(settings.fogColor));
    surface_.Set("uFogParams", Vector3(settings.fogStartDistance, settings.fogEndDistance, settings.fogDensity));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowMap_.texture() : 0);

    std::vector<Item*> list;
    for (Item& item : items)
        if (item.material->transparent == transparent) list.push_back(&item);
    if (transparent)
        std::stable_sort(list.begin(), list.end(), [](Item* a, Item* b) { return a->distance > b->distance; });
    else
        std::stable_sort(list.begin(), list.end(), [](Item* a, Item* b) { return a->distance < b->distance; });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Transparent surfaces test depth but do not write it, so they cannot hide one another.
    glDepthMask(transparent ? GL_FALSE : GL_TRUE);
    if (transparent) {
        glEnable(GL_BLEND);
        // Alpha has its own factors so that coverage adds up: 0.5 over an opaque 1.0 stays 1.0,
        // where the colour factors would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    ApplyCulling();
    DriverDrawScope drawing;
    for (Item* item : list) {
        if (item->sub.indexCount == 0 || !item->mesh->Bind()) continue;
        const Material& m = *item->material;
        surface_.Set("uModel", item->model);
        // The inverse transpose keeps normals perpendicular under uneven scale: with scale (2, 1,
        // 1), normal (1, 1, 0) becomes (0.5, 1, 0) before the shader normalises it.
        surface_.Set("uNormalMatrix", glm::mat4(glm::transpose(glm::inverse(glm::mat3(item->model)))));
        surface_.Set("uColor", m.color);
        surface_.Set("uUnlit", m.unlit ? 1 : 0);
        surface_.Set("uSmoothness", std::clamp(m.smoothness, 0.0f, 1.0f));
        surface_.Set("uUvTransform", Vector4(m.mainTextureScale, m.mainTextureOffset));
        surface_.Set("uShadows", shadows && item->receiveShadows ? 1 : 0);
        const unsigned tex = m.mainTexture ? m.mainTexture->NativeHandle() : 0;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        surface_.Set("uHasTexture", tex ? 1 : 0);
        const auto reflection = m.reflectionStrength > 0.0f ? m.GetTexture("_ReflectionTex") : nullptr;
        const unsigned reflectionTex = reflection ? reflection->NativeHandle() : 0;
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, reflectionTex);
        surface_.Set("uReflection", reflectionTex ? std::clamp(m.reflectionStrength, 0.0f, 1.0f) : 0.0f);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item->sub.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(item->sub.indexStart) * sizeof(std::uint32_t)));
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int>(item->sub.indexCount / 3);
    }
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_BLEND);
    // A depth mask left off would also stop the next glClear from clearing depth.
    glDepthMask(GL_TRUE);
}

void Renderer::RenderCamera(Camera& camera) {
    // Calls at nesting depth 0 to 3 draw; one at depth 4 returns without drawing.
    if (!EnsurePrograms() || depth_ >= kMaxNestedCameras) return;
    ++depth_;
    Camera* previous = Camera::current();
    Camera::SetCurrent(&camera);
    // Runs before the matrices are read, so a hook can still move the camera for this draw.
    Camera::RunPreRenderHooks(camera);

    const glm::mat4 view = camera.worldToCameraMatrix();
    const glm::mat4 projection = camera.projectionMatrix();
    std::vector<Item> items;
    // May draw other cameras, which overwrite the shadow map and the view members. Both are
    // therefore set up for this camera only below this line.
    Gather(camera, projection * view, items);

    const Light* sun = FindSun();
    glm::mat4 lightViewProjection(1.0f);
    // DrawShadows comes last in the chain, so the shadow pass is skipped as soon as one of the
    // cheaper conditions fails.
    const bool shadows = sun && sun->shadows != LightShadows::None && pixelLightCount > 0 && shadowDistance > 0.0f &&
                         DrawShadows(*sun, view, projection, lightViewProjection);

    const bool toTexture = camera.targetTexture != nullptr;
    const glm::ivec4 rect = camera.pixelRect();
    // The comma expression binds the screen and yields true. A target that cannot be bound, or an
    // empty rectangle, skips the drawing but still reaches the restoring lines below.
    if ((toTexture ? camera.targetTexture->BindForDrawing() : (glBindFramebuffer(GL_FRAMEBUFFER, 0), true)) &&
        rect.z > 0 && rect.w > 0) {
        view_ = view;
        projection_ = projection;
        lightViewProjection_ = lightViewProjection;
        cameraPosition_ = Vector3(glm::inverse(view)[3]);
        glViewport(rect.x, rect.y, rect.z, rect.w);
        // glClear ignores the viewport but obeys the scissor box, so a camera covering part of the
        // screen clears only its own part.
        glScissor(rect.x, rect.y, rect.z, rect.w);
        glEnable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        switch (camera.clearFlags) {
        case CameraClearFlags::Skybox: // the sky fills what the opaque surfaces leave
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::SolidColor:
            glClearColor(camera.backgroundColor.x, camera.backgroundColor.y, camera.backgroundColor.z, camera.backgroundColor.w);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
        }
        DrawItems(items, false, sun, shadows);
        if (camera.clearFlags == CameraClearFlags::Skybox) DrawSky(view, projection, sun);
        DrawItems(items, true, sun, shadows);
        glDisable(GL_SCISSOR_TEST);
        ++stats_.cameras;
    }
    if (toTexture) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Gives a camera whose hooks led here its place as the current one again.
    Camera::SetCurrent(previous);
    --depth_;
}

} // namespace engine
