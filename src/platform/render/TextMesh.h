#pragma once
// Text standing in the world (the speed and gear read-outs on the car). It lies in the object's
// x-y plane, reading along +x with +y up, and faces -z: a camera looking along the object's +z
// reads it. A line is characterSize × fontSize / 10 local units high (fontSize 0 counts as 10).
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Mathf.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/TextAnchor.h"

namespace engine {

class TextMesh final : public Component {
public:
    std::string text;
    int fontSize = 0;
    float characterSize = 1.0f;
    float lineSpacing = 1.0f;
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;
    Color color{1, 1, 1, 1};

    // Glyph quads for the current text (rebuilt when a field changed); null without a font or
    // with nothing to draw.
    const std::shared_ptr<Mesh>& mesh();
    const std::shared_ptr<Material>& material();

private:
    std::shared_ptr<Mesh> mesh_;
    std::shared_ptr<Material> material_;
    std::string builtText_;
    int builtFontSize_ = -1;
    float builtSize_ = 0, builtSpacing_ = 0;
    TextAnchor builtAnchor_ = TextAnchor::UpperLeft;
    TextAlignment builtAlignment_ = TextAlignment::Left;
};

} // namespace engine
