/*
 * Tells the Registry how scene files spell the rendering enums, components and fields.
 * RegisterRenderTypes first declares the names of the enum values, then registers each component
 * with a chain of Field calls that pair a text key with a member pointer. The codec header is
 * included because fields holding meshes, materials and textures need its FieldCodec
 * specialisations.
 */
#include "platform/render/RenderRegistration.h"

#include "platform/core/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderFieldCodecs.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TextMesh.h"

namespace engine {

void RegisterRenderTypes() {
    // The names are the spelling used in scene files, so changing one affects files already
    // written with it.
    EnumNames::Declare(typeid(CameraClearFlags), {"Skybox", "SolidColor", "Depth", "Nothing"});
    EnumNames::Declare(typeid(LightType), {"Directional", "Point", "Spot"});
    EnumNames::Declare(typeid(LightShadows), {"None", "Hard", "Soft"});
    // Listed in the order in which FogMode declares its values; keep the two lists in step when
    // adding a mode.
    EnumNames::Declare(typeid(FogMode), {"Linear", "Exponential", "ExponentialSquared"});
    EnumNames::Declare(typeid(TextAnchor), {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                            "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"});
    EnumNames::Declare(typeid(TextAlignment), {"Left", "Center", "Right"});

    Registry& r = Registry::Get();
    // The text is the key in the file and the pointer is the C++ member. Renaming a member needs
    // only the pointer changed, while changing the text changes the file format.
    r.Component<Camera>("Camera")
        .Field("depth", &Camera::depth)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("rect", &Camera::rect)
        .Field("targetTexture", &Camera::targetTexture)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize);
    r.Component<MeshFilter>("MeshFilter").Field("sharedMesh", &MeshFilter::sharedMesh);
    // The renderer's own material copy and its visible frame are run-time state and are not
    // registered. The order of sharedMaterials matters, because a material's position selects the
    // sub-mesh it paints.
    r.Component<MeshRenderer>("MeshRenderer")
        .Field("sharedMaterials", &MeshRenderer::sharedMaterials)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Field("receiveShadows", &MeshRenderer::receiveShadows);
    r.Component<Light>("Light")
        .Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength)
        .Field("shadowBias", &Light::shadowBias)
        .Field("shadowNormalBias", &Light::shadowNormalBias);
    // Covers each data member that RenderSettings declares; a new one needs its own line here
    // before a scene can set it.
    r.Component<RenderSettings>("RenderSettings")
        .Field("ambientLight", &RenderSettings::ambientLight)
        .Field("skyTopColor", &RenderSettings::skyTopColor)
        .Field("skyHorizonColor", &RenderSettings::skyHorizonColor)
        .Field("skyGroundColor", &RenderSettings::skyGroundColor)
        .Field("sunGlow", &RenderSettings::sunGlow)
        .Field("fog", &RenderSettings::fog)
        .Field("fogMode", &RenderSettings::fogMode)
        .Field("fogColor", &RenderSettings::fogColor)
        .Field("fogDensity", &RenderSettings::fogDensity)
        .Field("fogStartDistance", &RenderSettings::fogStartDistance)
        .Field("fogEndDistance", &RenderSettings::fogEndDistance);
    r.Component<TextMesh>("TextMesh")
        .Field("text", &TextMesh::text)
        .Field("fontSize", &TextMesh::fontSize)
        .Field("characterSize", &TextMesh::characterSize)
        .Field("lineSpacing", &TextMesh::lineSpacing)
        .Field("anchor", &TextMesh::anchor)
        .Field("alignment", &TextMesh::alignment)
        .Field("color", &TextMesh::color);
}

} // namespace engine
