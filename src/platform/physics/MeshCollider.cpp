#include "platform/physics/MeshCollider.h"

#include <cstring>

namespace engine {

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<std::uint32_t> indices) {
    auto mesh = std::make_shared<CollisionMesh>();
    mesh->name = gameObject().name;
    mesh->vertices = std::move(vertices);
    mesh->indices = std::move(indices);
    sharedMesh = std::move(mesh);
}

Collider::ShapeKey MeshCollider::Key() const {
    // The mesh's address stands for its contents: meshes are shared and never edited in place.
    ShapeKey key{};
    const CollisionMesh* p = sharedMesh.get();
    static_assert(sizeof(p) <= 2 * sizeof(float));
    std::memcpy(key.data(), &p, sizeof(p));
    key[2] = convex ? 1.0f : 0.0f;
    return key;
}

} // namespace engine
