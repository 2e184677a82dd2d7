#pragma once
// The mesh an object draws with its MeshRenderer.
#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

namespace engine {

class MeshFilter final : public Component {
public:
    // Shared with every other filter that names the same mesh; changing it changes them all.
    std::shared_ptr<Mesh> sharedMesh;
};

} // namespace engine
