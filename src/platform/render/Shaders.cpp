/*
 * Holds the GLSL text of three vertex and fragment pairs: lit surfaces, depth for the shadow map,
 * and the sky. The renderer sets uniforms by name, so renaming one here means changing its Set
 * call too. The surface and shadow programs both read the position from location 0, which lets one
 * mesh binding serve both, and both must get the same light matrix for shadows to land where they
 * were drawn.
 */
#include "platform/render/Shaders.h"

namespace engine::shaders {

// Works out world, light and clip positions for the fragment stage. uUvTransform holds scale in xy
// and offset in zw: u = 0.25 with scale 2 and offset 0.5 becomes 1.0. The normal is normalised
// because the normal matrix changes its length under scale. vClip repeats gl_Position so that the
// reflection lookup can find its place on the screen.
const char* const kSurfaceVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uNormalMatrix;
uniform mat4 uView;
uniform mat4 uProjection;
uniform mat4 uLightViewProjection;
uniform vec4 uUvTransform;
uniform float uShadowNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLight;
out vec4 vClip;
out vec3 vView;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec3 normal = normalize(mat3(uNormalMatrix) * aNormal);
    vWorld = world.xyz;
    vNormal = normal;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vColor = aColor;
    // Looking the shadow up a little off the surface keeps flat ground free of acne.
    vLight = uLightViewProjection * vec4(world.xyz + normal * uShadowNormalOffset, 1.0);
    vec4 view = uView * world;
    vView = view.xyz;
    gl_Position = uProjection * view;
    vClip = gl_Position;
}
)";

// Unlit surfaces return early, without light, shadow or fog. Points outside the shadow map count
// as lit, and the map is read only where the surface faces the light. Smoothness raises the
// highlight's exponent from 8 to 96 and also scales it, so 0 gives none. Fog factor f is the share
// of surface colour kept: in mode 1, with start 10 and end 110, distance 60 gives 0.5. The 1e-4
// floor avoids dividing by zero when start and end are equal. Mode 2 is exponential and the
// remaining one squared exponential.
const char* const kSurfaceFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLight;
in vec4 vClip;
// The view-space position interpolates exactly; its length would not across a large triangle.
in vec3 vView;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform int uHasTexture;
uniform int uUnlit;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uSmoothness;
uniform vec3 uCameraPosition;
uniform sampler2DShadow uShadowMap;
uniform int uShadows;
uniform float uShadowStrength;
uniform float uShadowBias;
uniform float uShadowTexel;
uniform int uSoftShadows;
uniform sampler2D uReflectionTex;
uniform float uReflection;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
out vec4 fragColor;

float Shadow() {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float ref = p.z - uShadowBias;
    if (uSoftShadows == 0) return texture(uShadowMap, vec3(p.xy, ref));
    // Each lookup already blends 2x2 texels (linear comparison), so four lookups half a texel
    // apart cover a 3x3 area.
    float sum = 0.0;
    sum += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, ref));
    sum += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, ref));
    sum += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, ref));
    sum += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, ref));
    return sum * 0.25;
}

// A planar reflection is drawn from the mirrored viewpoint with the same projection, so the
// picture lines up with the screen.
vec3 Reflection() { return texture(uReflectionTex, vClip.xy / vClip.w * 0.5 + 0.5).rgb; }

void main() {
    vec4 base = uColor * vColor;
    if (uHasTexture == 1) base *= texture(uMainTex, vUv);
    if (uUnlit == 1) {
        fragColor = vec4(uReflection > 0.0 ? mix(base.rgb, Reflection(), uReflection) : base.rgb, base.a);
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toLight = -uLightDirection;
    float diffuse = max(dot(n, toLight), 0.0);
    float lit = 1.0;
    if (uShadows == 1 && diffuse > 0.0) lit = mix(1.0, Shadow(), uShadowStrength);
    vec3 toEye = normalize(uCameraPosition - vWorld);
    vec3 halfway = normalize(toLight + toEye);
    float specular = diffuse > 0.0 ? pow(max(dot(n, halfway), 0.0), mix(8.0, 96.0, uSmoothness)) * uSmoothness : 0.0;
    vec3 rgb = base.rgb * (uAmbient + uLightColor * diffuse * lit) + uLightColor * specular * lit * 0.5;
    if (uReflection > 0.0) rgb = mix(rgb, Reflection(), uReflection);
    if (uFogMode != 0) {
        float vDistance = length(vView);
        float f;
        if (uFogMode == 1) f = clamp((uFogParams.y - vDistance) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
        else if (uFogMode == 2) f = exp(-uFogParams.z * vDistance);
        else f = exp(-(uFogParams.z * vDistance) * (uFogParams.z * vDistance));
        rgb = mix(uFogColor, rgb, f);
    }
    fragColor = vec4(rgb, base.a);
}
)";

// Multiplies in the same order as the surface shader, model first and then light, so that stored
// and compared depths agree.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uLightViewProjection;
uniform mat4 uModel;
void main() { gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0); }
)";

// Empty because the pass needs only depth, which the GPU writes without a fragment output.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// One triangle over the whole viewport at the far plane, drawn after the opaque surfaces so that
// only uncovered pixels pay for it; the fragment finds its view ray from the inverse view
// projection, so mirrored and oblique views see the sky they should.
const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel at the near and far planes, divides each by w, and takes the difference as
// view direction. Height dir.y blends from the horizon at 0 to the top at 1 or the ground at -1.
// The sun is a narrow disc plus a wide halo: looking straight at it adds 2.25 times its colour and
// glow.
const char* const kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform float uSunGlow;
out vec4 fragColor;
void main() {
    vec4 nearPoint = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    vec3 rgb = dir.y >= 0.0 ? mix(uHorizon, uTop, pow(dir.y, 0.6)) : mix(uHorizon, uGround, pow(-dir.y, 0.4));
    float sun = max(dot(dir, -uSunDirection), 0.0);
    rgb += uSunColor * uSunGlow * (pow(sun, 400.0) * 2.0 + pow(sun, 12.0) * 0.25);
    fragColor = vec4(rgb, 1.0);
}
)";

} // namespace engine::shaders
