#pragma once
// Text placed in the 3D scene (a dashboard read-out), drawn at its object's pose.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Mathf.h"

namespace engine::ui {

class TextMesh final : public Component {
public:
    std::string text;
    Color color{1, 1, 1, 1};
};

} // namespace engine::ui
