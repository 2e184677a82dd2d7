#pragma once
// GLSL sources of the renderer's programs (OpenGL 3.3 core).
namespace engine::shaders {

extern const char* const kSurfaceVertex;
extern const char* const kSurfaceFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

} // namespace engine::shaders
