#include "tracks/TrackMesh.h"

#include <utility>

namespace Tolvex::Tracks {

uint32_t TrackMesh::AddVertex(engine::Vector3 p, engine::Vector3 n, engine::Vector2 uv) {
    positions.push_back(p);
    normals.push_back(n);
    uvs.push_back(uv);
    return static_cast<uint32_t>(positions.size() - 1);
}

void TrackMesh::AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    indices.insert(indices.end(), {a, b, c, a, c, d});
}

namespace {

// Calls face(corners, normal) for each face of a box centred at the origin, its corners wound so
// that cross(b - a, c - a) points out of the box, as front faces do.
template <typename Face> void BoxFaces(engine::Vector3 size, Face&& face) {
    const engine::Vector3 h = 0.5f * size;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.f, 1.f}) {
            engine::Vector3 n(0), u(0), v(0);
            n[axis] = sign;
            u[(axis + 1) % 3] = h[(axis + 1) % 3];
            v[(axis + 2) % 3] = h[(axis + 2) % 3];
            const engine::Vector3 centre = n * h[axis];
            engine::Vector3 corners[4] = {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
            if (glm::dot(glm::cross(corners[1] - corners[0], corners[2] - corners[0]), n) < 0) std::swap(corners[1], corners[3]);
            face(corners, n);
        }
    }
}

} // namespace

void TrackMesh::AddBox(engine::Vector3 centre, engine::Quaternion rotation, engine::Vector3 size) {
    BoxFaces(size, [&](const engine::Vector3 (&corners)[4], engine::Vector3 n) {
        const engine::Vector3 normal = rotation * n;
        uint32_t idx[4];
        for (int i = 0; i < 4; ++i) idx[i] = AddVertex(centre + rotation * corners[i], normal, {i == 1 || i == 2 ? 1.f : 0.f, i >= 2 ? 1.f : 0.f});
        AddQuad(idx[0], idx[1], idx[2], idx[3]);
    });
}

void TrackMesh::AddBoxShape(engine::Vector3 centre, engine::Quaternion rotation, engine::Vector3 size) {
    BoxFaces(size, [&](const engine::Vector3 (&corners)[4], engine::Vector3) {
        const auto first = static_cast<uint32_t>(positions.size());
        for (int i = 0; i < 4; ++i) positions.push_back(centre + rotation * corners[i]);
        AddQuad(first, first + 1, first + 2, first + 3);
    });
}

void TrackMesh::ReserveBoxes(size_t boxes, bool shaded) {
    positions.reserve(positions.size() + 24 * boxes);
    if (shaded) {
        normals.reserve(normals.size() + 24 * boxes);
        uvs.reserve(uvs.size() + 24 * boxes);
    }
    indices.reserve(indices.size() + 36 * boxes);
}

TrackMesh LoopStrip(const std::vector<engine::Vector3>& left, const std::vector<engine::Vector3>& right,
                    const std::vector<engine::Vector3>& normals, const std::vector<float>& distances,
                    float uvWidth) {
    TrackMesh mesh;
    const size_t n = left.size();
    if (n < 2 || right.size() != n || normals.size() != n || distances.size() != n + 1) return mesh;
    // One extra row repeats the first with the lap's full distance, so the texture runs on
    // across the line instead of jumping back to 0 within one quad.
    for (size_t k = 0; k <= n; ++k) {
        const size_t i = k % n;
        mesh.AddVertex(left[i], normals[i], {0, distances[k]});
        mesh.AddVertex(right[i], normals[i], {uvWidth, distances[k]});
    }
    for (size_t k = 0; k < n; ++k) {
        const auto l0 = static_cast<uint32_t>(2 * k), r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
        // Going forward with +x to the right, left-handed: l0 -> l1 -> r1 turns clockwise from above.
        mesh.AddQuad(l0, l1, r1, r0);
    }
    return mesh;
}

} // namespace Tolvex::Tracks
