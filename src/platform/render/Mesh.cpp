/*
 * Keeps triangle geometry on the CPU and uploads it to GL lazily. Editing functions change the
 * public arrays and raise the changed flag; Bind then validates, interleaves the arrays into one
 * vertex buffer and clears the flag. Code that edits the arrays directly must call MarkChanged, or
 * an already uploaded mesh keeps drawing its old data.
 */
#include "platform/render/Mesh.h"

#include <algorithm>

#include <epoxy/gl.h>

#include "platform/core/Log.h"

namespace engine {

namespace {

// Layout of one vertex in the GPU buffer, 12 floats or 48 bytes: position at byte 0, normal at 12,
// uv at 24, colour at 32. Bind gives these to attributes 0 to 3 in the same order.
struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    float color[4];
};

// Deletes only names that belong to the current context, but forgets all three either way, so that
// a stale name cannot be used later.
void DeleteGpu(GpuHandle& vao, GpuHandle& vbo, GpuHandle& ebo) {
    if (vao.Valid()) glDeleteVertexArrays(1, &vao.id);
    if (vbo.Valid()) glDeleteBuffers(1, &vbo.id);
    if (ebo.Valid()) glDeleteBuffers(1, &ebo.id);
    vao.Forget();
    vbo.Forget();
    ebo.Forget();
}

} // namespace

Mesh::~Mesh() { DeleteGpu(vao_, vbo_, ebo_); }

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds = Bounds{};
        return;
    }
    Vector3 lo = vertices[0], hi = vertices[0];
    for (const Vector3& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3(0.0f));
    // Writing the test as i + 2 < size skips an incomplete last triangle and avoids unsigned
    // wrap-around on an empty list.
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const auto a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // The cross product is left unnormalised because its length is twice the triangle's area,
        // which gives the weighting: a right triangle with legs of 2 adds a vector of length 4,
        // one with legs of 1 adds length 1.
        const Vector3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3& n : normals) n = Vec::Normalized(n);
    MarkChanged();
}

void Mesh::Append(const Mesh& other, const glm::mat4& m, bool newSubMesh) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // The inverse transpose keeps normals perpendicular under uneven scale: with x doubled, a
    // normal along (1, 1, 0) turns to (0.5, 1, 0) before it is normalised.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
    // An optional array is carried on only if this mesh already has it or has no vertices yet.
    // Otherwise the earlier vertices would have no entries and the array would no longer match the
    // vertex count. What `other` lacks is filled with defaults: normal +y, uv zero, white.
    const bool hadNormals = !normals.empty() || vertices.empty();
    const bool hadUv = !uv.empty() || vertices.empty();
    const bool hadColors = !colors.empty() || vertices.empty();
    for (std::size_t i = 0; i < other.vertices.size(); ++i) {
        vertices.push_back(Vector3(m * Vector4(other.vertices[i], 1.0f)));
        if (hadNormals)
            normals.push_back(i < other.normals.size() ? Vec::Normalized(normalMatrix * other.normals[i]) : Vector3(0, 1, 0));
        if (hadUv) uv.push_back(i < other.uv.size() ? other.uv[i] : Vector2(0.0f));
        if (hadColors) colors.push_back(i < other.colors.size() ? other.colors[i] : Color(1.0f));
    }
    if (!hadNormals) normals.clear();
    if (!hadUv) uv.clear();
    if (!hadColors) colors.clear();
    const auto start = static_cast<std::uint32_t>(triangles.size());
    for (std::uint32_t index : other.triangles) triangles.push_back(base + index);
    const auto count = static_cast<std::uint32_t>(triangles.size()) - start;
    if (newSubMesh) {
        // Triangles that so far formed the implicit single sub-mesh need an entry of their own
        // first. With 36 indices present and 12 appended, the list becomes {0, 36} and {36, 12}.
        if (subMeshes.empty() && start > 0) subMeshes.push_back(SubMesh{0, start});
        subMeshes.push_back(SubMesh{start, count});
    } else if (!subMeshes.empty()) {
        subMeshes.back().indexCount += count;
    }
    RecalculateBounds();
    MarkChanged();
}

SubMesh Mesh::GetSubMesh(int index) const {
    if (subMeshes.empty()) return SubMesh{0, static_cast<std::uint32_t>(triangles.size())};
    // An index out of range is clamped, so with 3 sub-meshes 7 gives the last and -1 the first.
    return subMeshes[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(subMeshes.size()) - 1))];
}

bool Mesh::Validate(std::string& error) const {
    const std::size_t n = vertices.size();
    if (!normals.empty() && normals.size() != n) error = "normals do not match the vertices";
    else if (!uv.empty() && uv.size() != n) error = "uv do not match the vertices";
    else if (!colors.empty() && colors.size() != n) error = "colours do not match the vertices";
    else if (triangles.size() % 3 != 0) error = "the index list is not made of whole triangles";
    else if (std::any_of(triangles.begin(), triangles.end(), [n](std::uint32_t i) { return i >= n; }))
        error = "a triangle names a vertex that does not exist";
    else
        for (const SubMesh& s : subMeshes)
            if (static_cast<std::size_t>(s.indexStart) + s.indexCount > triangles.size()) {
                error = "a sub-mesh reaches past the index list";
                break;
            }
    return error.empty();
}

bool Mesh::Bind() {
    if (GpuContext::Current() == 0) return false;
    // Fast path for an unchanged mesh: the vertex array remembers its attributes and index buffer,
    // so binding it is enough.
    if (!changed_ && vao_.Valid()) {
        glBindVertexArray(vao_.id);
        return true;
    }
    std::string error;
    if (!Validate(error)) {
        if (!reportedInvalid_) Log::Error("Mesh \"" + name + "\" is not drawn: " + error);
        reportedInvalid_ = true;
        return false;
    }
    // Cleared once the mesh is valid, so that a later breakage is logged again.
    reportedInvalid_ = false;
    if (!vao_.Valid()) {
        // After a change of context the old handles are not valid, so this just forgets them
        // before new names are made.
        DeleteGpu(vao_, vbo_, ebo_);
        GLuint ids[2] = {};
        glGenVertexArrays(1, ids);
        vao_.Set(ids[0]);
        glGenBuffers(2, ids);
        vbo_.Set(ids[0]);
        ebo_.Set(ids[1]);
    }
    std::vector<Vertex> data(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vector3 p = vertices[i];
        const Vector3 nr = normals.empty() ? Vector3(0, 1, 0) : normals[i];
        const Vector2 t = uv.empty() ? Vector2(0.0f) : uv[i];
        const Color c = colors.empty() ? Color(1.0f) : colors[i];
        data[i] = Vertex{{p.x, p.y, p.z}, {nr.x, nr.y, nr.z}, {t.x, t.y}, {c.x, c.y, c.z, c.w}};
    }
    // The vertex array must be bound before the rest, because it records the element buffer
    // binding and, at each glVertexAttribPointer call, the array buffer bound at that moment.
    glBindVertexArray(vao_.id);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.id);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(Vertex)), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_.id);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(std::uint32_t)),
                 triangles.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    changed_ = false;
    return true;
}

} // namespace engine
