#pragma once
// The triangles of a static mesh collider on a grid over the ground plane, for ray casts. A
// track is a few large meshes that every wheel probe and every driver's sensor looks at many
// times a step; a probe meets one cell of each and the few triangles in it. The triangles are
// tested by Bullet's own ray-triangle routine, so a hit is the same to the last bit as a cast
// through Bullet's mesh shape.
#include <vector>

#include <LinearMath/btVector3.h>

#include "platform/physics/CollisionMesh.h"
#include "platform/physics/RayGrid.h"

class btTriangleRaycastCallback;

namespace engine {

class MeshRayGrid {
public:
    explicit MeshRayGrid(const CollisionMesh& mesh);

    // Hands every triangle the callback's segment may cross to it (in the mesh's frame, as
    // Bullet does), the nearest cells first, until its hit fraction stops the walk.
    void Raycast(btTriangleRaycastCallback& callback) const;

private:
    struct Corners {
        btVector3 v[3];
    };
    struct Bounds {
        float lo[3], hi[3];
    };
    std::vector<Corners> triangles_;
    std::vector<Bounds> bounds_; // grown as the footprints are
    RayGrid grid_;
};

} // namespace engine
