#pragma once
// Room around a convex part of a body inside which a static triangle mesh has no triangle.
// Bullet walks a mesh's tree for every body part near it at every step, and finds nothing
// most of the time: a car's body rides above the road on its wheels. While the box Bullet
// would look in stays inside the room, the walk is known to end empty, so the dispatcher may
// skip the pair (its rules are there).
#include <cstdint>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace engine {

struct MeshClearance {
    const btCollisionObject* mesh = nullptr;
    int child = -1; // the part's index in the body's compound; -1 for the body's whole box
    // In the mesh shape's frame; empty (lo above hi) until first found.
    btVector3 lo{1, 1, 1};
    btVector3 hi{0, 0, 0};
};

// The rooms of one body, one per (mesh, part) met so far.
class MeshClearances {
public:
    MeshClearance& For(const btCollisionObject* mesh, int child);
    void Clear() { rooms_.clear(); }
    bool empty() const { return rooms_.empty(); }

private:
    std::vector<MeshClearance> rooms_;
};

// Whether lo..hi (the mesh shape's frame) lies inside the mesh's box and is free of its
// triangles: true at once while it lies inside `room`; otherwise the room is looked for anew
// around lo..hi, reaching `reach` further on each side at most, and as far again as lo..hi
// moved by `ahead` (where the part is heading), never past the mesh's box, cut back wherever a
// triangle's box would enter it. False, the room left empty, when lo..hi is not inside the
// mesh's box or a triangle's box meets it.
bool ClearOfMesh(const btConcaveShape& mesh, const btVector3& lo, const btVector3& hi, const btVector3& reach,
                 const btVector3& ahead, MeshClearance& room);

} // namespace engine
