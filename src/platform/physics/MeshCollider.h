#pragma once
// A collider from a mesh: as given (triangles, for static track and scenery) or as the convex
// hull of its vertices (convex, for moving bodies). A body cannot carry a triangle mesh: such a
// collider on a body is simulated as its convex hull, with a warning.
#include <memory>

#include "platform/physics/Collider.h"
#include "platform/physics/CollisionMesh.h"

namespace engine {

class MeshCollider final : public Collider {
public:
    bool convex = false;
    std::shared_ptr<const CollisionMesh> sharedMesh;

    void SetMesh(std::vector<Vector3> vertices, std::vector<std::uint32_t> indices);

    ShapeKey Key() const override;
};

} // namespace engine
