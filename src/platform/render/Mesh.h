#pragma once
// Triangle geometry shared by any number of mesh filters. Triangles wind clockwise seen from
// their front, so that cross(b - a, c - a) points out of the surface in the game's left-handed
// axes. Sub-meshes split the index list so that one mesh can carry several materials (a car's
// paint, glass and tyres).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Mathf.h"
#include "platform/render/Bounds.h"
#include "platform/render/GpuContext.h"

namespace engine {

struct SubMesh {
    std::uint32_t indexStart = 0;
    std::uint32_t indexCount = 0;
};

class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;  // empty or one per vertex
    std::vector<Vector2> uv;       // empty or one per vertex
    std::vector<Color> colors;     // empty or one per vertex (white when empty)
    std::vector<std::uint32_t> triangles;
    std::vector<SubMesh> subMeshes; // empty: one sub-mesh of every triangle
    Bounds bounds;

    void RecalculateBounds();
    void RecalculateNormals(); // area-weighted face normals, per vertex
    // Appends `other` moved by `m` (vertices and normals), as a new sub-mesh of its own when
    // `newSubMesh`, else into the last one.
    void Append(const Mesh& other, const glm::mat4& m, bool newSubMesh = false);
    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
    SubMesh GetSubMesh(int index) const;
    // Attribute arrays of matching sizes, whole triangles, indices and sub-meshes in range.
    bool Validate(std::string& error) const;
    // Geometry changed: upload again at the next draw.
    void MarkChanged() { changed_ = true; }

    // Binds the vertex array for drawing, uploading as needed; false for a mesh that fails
    // Validate (logged once) or when no GL context is current.
    bool Bind();

private:
    GpuHandle vao_, vbo_, ebo_;
    bool changed_ = true;
    bool reportedInvalid_ = false;
};

} // namespace engine
