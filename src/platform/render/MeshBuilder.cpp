/*
 * Builds meshes by adding vertices with outward normals and uv, then index triples in a convenient
 * order. Each builder ends in Finish, which settles the winding from the normals and computes the
 * bounds, so the normals must be right before that point. Vertices are shared only where normal
 * and uv agree; edges and texture seams get duplicates.
 */
#include "platform/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

std::uint32_t AddVertex(Mesh& m, Vector3 p, Vector3 n, Vector2 t) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
    m.uv.push_back(t);
    return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

void AddQuad(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    // Corners go round the quad in order, and both triangles share the diagonal from a to c.
    m.triangles.insert(m.triangles.end(), {a, b, c, a, c, d});
}

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m, const char* name) {
    m->name = name;
    MeshBuilder::OrientToNormals(*m);
    m->RecalculateBounds();
    return m;
}

} // namespace

void MeshBuilder::OrientToNormals(Mesh& mesh) {
    // Without one normal per vertex there is nothing to orient by, so the mesh is left as it is.
    if (mesh.normals.size() != mesh.vertices.size()) return;
    auto& t = mesh.triangles;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        if (t[i] >= mesh.vertices.size() || t[i + 1] >= mesh.vertices.size() || t[i + 2] >= mesh.vertices.size()) continue;
        const Vector3 a = mesh.vertices[t[i]], b = mesh.vertices[t[i + 1]], c = mesh.vertices[t[i + 2]];
        const Vector3 expected = mesh.normals[t[i]] + mesh.normals[t[i + 1]] + mesh.normals[t[i + 2]];
        // A negative dot product means the face points against the sum of its three vertex
        // normals; swapping two indices reverses it. Zero-area triangles give 0 and stay as they
        // are.
        if (glm::dot(glm::cross(b - a, c - a), expected) < 0.0f) std::swap(t[i + 1], t[i + 2]);
    }
    mesh.MarkChanged();
}

std::shared_ptr<Mesh> MeshBuilder::Box(Vector3 size) {
    auto m = std::make_shared<Mesh>();
    // Taking the absolute size keeps a negative dimension from mirroring the box and turning faces
    // against their normals.
    const Vector3 h = glm::abs(size) * 0.5f;
    const Vector3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : axes) {
        // v runs up the face (along z on the top and bottom faces), u to the right seen from outside.
        const Vector3 v = std::abs(n.y) > 0.5f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
        const Vector3 u = glm::cross(n, v);
        // The unit-cube corner is scaled per component by the half size. For size (2, 4, 6) the +x
        // face has u = +z and v = +y, so corner(-1, -1) is (1, -1, -1) times (1, 2, 3), or (1, -2,
        // -3).
        auto corner = [&](float su, float sv) { return (n + u * su + v * sv) * h; };
        const auto a = AddVertex(*m, corner(-1, -1), n, {0, 0});
        const auto b = AddVertex(*m, corner(-1, 1), n, {0, 1});
        const auto c = AddVertex(*m, corner(1, 1), n, {1, 1});
        const auto d = AddVertex(*m, corner(1, -1), n, {1, 0});
        AddQuad(*m, a, b, c, d);
    }
    return Finish(m, "Box");
}

std::shared_ptr<Mesh> MeshBuilder::Plane(float width, float depth, int cellsX, int cellsZ) {
    auto m = std::make_shared<Mesh>();
    // At least one cell each way keeps the divisions below from dividing by zero.
    cellsX = std::clamp(cellsX, 1, 1024);
    cellsZ = std::clamp(cellsZ, 1, 1024);
    for (int j = 0; j <= cellsZ; ++j)
        for (int i = 0; i <= cellsX; ++i) {
            const float fu = static_cast<float>(i) / cellsX, fv = static_cast<float>(j) / cellsZ;
            AddVertex(*m, {(fu - 0.5f) * width, 0.0f, (fv - 0.5f) * depth}, {0, 1, 0}, {fu, fv});
        }
    // A row has one more vertex than cells. With 2 by 1 cells a row holds 3, and the second cell
    // (a = 1) uses vertices 1, 4, 5 and 2.
    const auto row = static_cast<std::uint32_t>(cellsX + 1);
    for (int j = 0; j < cellsZ; ++j)
        for (int i = 0; i < cellsX; ++i) {
            const auto a = static_cast<std::uint32_t>(j) * row + static_cast<std::uint32_t>(i);
            AddQuad(*m, a, a + row, a + row + 1, a + 1);
        }
    return Finish(m, "Plane");
}

std::shared_ptr<Mesh> MeshBuilder::Cylinder(float radius, float width, int segments) {
    auto m = std::make_shared<Mesh>();
    segments = std::clamp(segments, 3, 256);
    const float hw = std::abs(width) * 0.5f;
    // The loop runs to `segments` inclusive: the last pair lies where the first does but has u = 1
    // instead of 0, so the texture does not run backwards across the closing segment.
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * Mathf::PI * static_cast<float>(s) / segments;
        const Vector3 d(0.0f, std::sin(a), std::cos(a));
        const float fu = static_cast<float>(s) / segments;
        AddVertex(*m, Vector3(-hw, 0, 0) + d * radius, d, {fu, 0});
        AddVertex(*m, Vector3(hw, 0, 0) + d * radius, d, {fu, 1});
    }
    for (int s = 0; s < segments; ++s) {
        // Each step added two vertices, left then right, so step 1 starts at index 2 and its quad
        // is 2, 4, 5, 3.
        const auto i = static_cast<std::uint32_t>(s * 2);
        AddQuad(*m, i, i + 2, i + 3, i + 1);
    }
    // The end caps need vertices of their own, because their normals point along x while those of
    // the side point outwards from the axis. With 24 segments the side has 50 vertices and each
    // cap 26.
    for (float side : {-1.0f, 1.0f}) {
        const Vector3 n(side, 0, 0);
        const auto centre = AddVertex(*m, n * hw, n, {0.5f, 0.5f});
        // Taken after the centre is added, so that it is the index of the first rim vertex.
        const auto first = static_cast<std::uint32_t>(m->vertices.size());
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * Mathf::PI * static_cast<float>(s) / segments;
            AddVertex(*m, Vector3(side * hw, std::sin(a) * radius, std::cos(a) * radius), n,
                      {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        for (int s = 0; s < segments; ++s)
            m->triangles.insert(m->triangles.end(), {centre, first + s, first + s + 1});
    }
    return Finish(m, "Cylinder");
}

std::shared_ptr<Mesh> MeshBuilder::Sphere(float radius, int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    segments = std::clamp(segments, 3, 256);
    rings = std::clamp(rings, 2, 256);
    for (int r = 0; r <= rings; ++r) {
        // Rings run from the +y pole at 0 to the -y pole at PI, and the texture's v falls from 1
        // to 0 with them.
        const float polar = Mathf::PI * static_cast<float>(r) / rings;
        for (int s = 0; s <= segments; ++s) {
            const float azimuth = 2.0f * Mathf::PI * static_cast<float>(s) / segments;
            const Vector3 n(std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth));
            AddVertex(*m, n * radius, n, {static_cast<float>(s) / segments, 1.0f - static_cast<float>(r) / rings});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const auto a = static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(s);
            // The pole rows are fans: skip their zero-area triangles.
            if (r != 0) m->triangles.insert(m->triangles.end(), {a, a + 1, a + row + 1});
            // In the last ring a + row and a + row + 1 both lie on the lower pole, so this
            // triangle would be flat; in ring 0 the same holds for a and a + 1 in the one above.
            if (r != rings - 1) m->triangles.insert(m->triangles.end(), {a, a + row + 1, a + row});
        }
    return Finish(m, "Sphere");
}

} // namespace engine
