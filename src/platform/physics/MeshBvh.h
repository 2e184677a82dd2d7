#pragma once
// The bounding volume tree of a static triangle mesh, built node for node as Bullet's own
// build makes it (the same splits and the same order, so contacts and ray hits come in the
// same order) but several times faster: Bullet decodes every leaf's quantized box again at
// every level of the tree, a division per axis and corner, which made the track's tree the
// largest single cost of loading a race. Used by PhysicsShapes only.
#include <memory>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>

#include "platform/physics/CollisionMesh.h"

namespace engine {

// The quantized tree over `mesh`'s triangles (part 0, triangle i = the i-th index triple)
// within the box Bullet's mesh shape computes for it. `mesh` must be valid.
std::unique_ptr<btOptimizedBvh> BuildMeshBvh(const CollisionMesh& mesh, const btVector3& aabbMin,
                                             const btVector3& aabbMax);

// A static mesh shape over `interface` (which reads `mesh` in place) that carries its tree.
class MeshTreeShape final : public btBvhTriangleMeshShape {
public:
    MeshTreeShape(btStridingMeshInterface* interface, const CollisionMesh& mesh);

private:
    std::unique_ptr<btOptimizedBvh> tree_;
};

} // namespace engine
