#pragma once
// How a surface is drawn: a colour, an optional texture, lit or unlit, opaque or blended. Shared
// by every renderer that names it; textures are also reachable by property name, as the mirror
// reflection hands its image over ("_ReflectionTex").
#include <map>
#include <memory>
#include <string>

#include "platform/core/Mathf.h"
#include "platform/render/Texture.h"

namespace engine {

class Material {
public:
    std::string name;
    Color color{1, 1, 1, 1};
    std::shared_ptr<Texture> mainTexture;
    Vector2 mainTextureScale{1, 1};
    Vector2 mainTextureOffset{0, 0};
    // Blended with the colour's alpha, drawn after opaque surfaces, far to near.
    bool transparent = false;
    // Colour and texture as they are, without light, shadow or fog.
    bool unlit = false;
    // Highlight strength of the directional light (0 matte, 1 glossy paint).
    float smoothness = 0.3f;
    // How much of a planar reflection shows through (0 to 1). A material with a strength above
    // zero has the "_ReflectionTex" property and samples it in screen space.
    float reflectionStrength = 0.0f;

    // "_MainTex" is the main texture; "_ReflectionTex" exists while reflectionStrength > 0;
    // any other name exists once set.
    bool HasProperty(const std::string& property) const;
    void SetTexture(const std::string& property, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(const std::string& property) const;

    // The one material of this name, made (white, opaque) on first request; scene files that
    // name a material share it this way.
    static std::shared_ptr<Material> Named(const std::string& name);

private:
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
};

} // namespace engine
