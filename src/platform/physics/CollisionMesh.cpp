/*
 * Vets a triangle list before use, cheapest checks first, and names only the first fault it meets.
 */
#include "platform/physics/CollisionMesh.h"

#include <cmath>
#include <limits>

namespace engine {

std::string CollisionMesh::Validate() const {
    if (indices.empty()) return "it has no triangles";
    if (indices.size() % 3 != 0) return "its index count " + std::to_string(indices.size()) + " is not a multiple of 3";
    // Keeps every vertex number within an int.
    if (vertices.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return "it has too many vertices";
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vector3& v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return "vertex " + std::to_string(i) + " is not a finite point";
    }
    // With 4 vertices, index 3 passes and index 4 is refused.
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= vertices.size())
            return "index " + std::to_string(i) + " refers to vertex " + std::to_string(indices[i]) + " of " +
                   std::to_string(vertices.size());
    return "";
}

} // namespace engine
