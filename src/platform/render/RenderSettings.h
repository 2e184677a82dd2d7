#pragma once
// A scene's look: ambient light, the gradient sky and the fog. One per scene (an environment
// theme sets its own); the first active one is used, and a scene without one gets the defaults.
#include "platform/core/Component.h"
#include "platform/core/Mathf.h"

namespace engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };

class RenderSettings final : public Component {
public:
    Color ambientLight{0.38f, 0.40f, 0.46f, 1.0f};
    Color skyTopColor{0.22f, 0.42f, 0.78f, 1.0f};
    Color skyHorizonColor{0.70f, 0.80f, 0.92f, 1.0f};
    Color skyGroundColor{0.36f, 0.35f, 0.33f, 1.0f};
    // Brightness of the glow around the sun in the sky (0 for none).
    float sunGlow = 0.6f;
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.70f, 0.80f, 0.92f, 1.0f};
    float fogDensity = 0.01f;       // exponential modes
    float fogStartDistance = 50.0f; // linear mode
    float fogEndDistance = 400.0f;

    // The settings in force: the first active enabled component, or the defaults.
    static const RenderSettings& Active();
};

} // namespace engine
