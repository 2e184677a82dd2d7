#include "tracks/TrackMesh.h"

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
