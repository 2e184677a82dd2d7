/*
 * Manages an object's materials and answers for its world bounds and visibility. The first
 * material slot is the one the single-material calls work on.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/MeshFilter.h"

namespace engine {

std::shared_ptr<Material> MeshRenderer::sharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (sharedMaterials.empty()) sharedMaterials.push_back(std::move(material));
    else sharedMaterials.front() = std::move(material);
    ownMaterial_.reset();
}

Material& MeshRenderer::material() {
    // Copies on first use, and again if slot 0 has since been given another material, so changes
    // through the result do not reach other renderers sharing the original.
    if (!ownMaterial_ || sharedMaterial() != ownMaterial_) {
        auto copy = std::make_shared<Material>(sharedMaterial() ? *sharedMaterial() : Material{});
        copy->name += " (Instance)";
        SetSharedMaterial(copy);
        ownMaterial_ = copy;
    }
    return *ownMaterial_;
}

Bounds MeshRenderer::bounds() const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    // Without a mesh the bounds shrink to a point at the object's position.
    if (!filter || !filter->sharedMesh) return Bounds{transform().position(), Vector3(0.0f)};
    return filter->sharedMesh->bounds.Transformed(transform().localToWorldMatrix());
}

bool MeshRenderer::isVisible() const {
    const World* w = gameObject().world();
    // The mark holds for one frame number only and lapses when the world's count moves on.
    return w && visibleFrame_ == static_cast<long long>(w->time().frameCount);
}

} // namespace engine
