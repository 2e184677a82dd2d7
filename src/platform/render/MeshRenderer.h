#pragma once
// Draws the object's MeshFilter mesh: material i paints sub-mesh i (the last material paints
// any further sub-meshes).
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Bounds.h"
#include "platform/render/Material.h"

namespace engine {

class MeshRenderer final : public Component {
public:
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool castShadows = true;
    bool receiveShadows = true;

    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own copy of its first material, made on first use, so that one car can be
    // repainted without repainting every car that shares the material.
    Material& material();

    // The mesh's bounds in world space (an empty box at the object without a mesh).
    Bounds bounds() const;
    // Drawn by some camera in the current frame.
    bool isVisible() const;

private:
    friend class Renderer;
    std::shared_ptr<Material> ownMaterial_;
    long long visibleFrame_ = -1;
};

} // namespace engine
