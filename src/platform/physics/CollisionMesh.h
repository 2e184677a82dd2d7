#pragma once
// Triangles the game hands to a MeshCollider: a vertex list and three indices per triangle
// (any winding; ray casts and contacts see both faces).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Mathf.h"

namespace engine {

struct CollisionMesh {
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> indices;

    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    // "" when usable; otherwise what is wrong (index count not a multiple of three, an index
    // past the vertices, a vertex that is not finite, no triangle at all).
    std::string Validate() const;
};

} // namespace engine
