#pragma once
// A light. The renderer lights the scene with the first enabled directional light (the sun),
// shining along its object's +z; other kinds are kept for scene data but not drawn yet.
#include "platform/core/Component.h"
#include "platform/core/Mathf.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light final : public Component {
public:
    LightType type = LightType::Directional;
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    LightShadows shadows = LightShadows::Soft;
    float shadowStrength = 0.8f; // 0: shadows invisible, 1: shadowed surfaces see ambient only
    float shadowBias = 0.002f;   // depth offset in shadow-map units
    float shadowNormalBias = 1.5f; // offset along the surface normal, in shadow-map texels
};

} // namespace engine
