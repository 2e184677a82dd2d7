#pragma once
// A plain indexed triangle list: what the renderer draws and the physics turns into a mesh
// collider. Kept free of engine types so tools and tests read it directly.
#include <cstdint>
#include <vector>

#include "platform/core/Mathf.h"

namespace Tolvex::Tracks {

struct TrackMesh {
    std::vector<engine::Vector3> positions;
    std::vector<engine::Vector3> normals;
    std::vector<engine::Vector2> uvs;
    std::vector<engine::Color> colors; // empty, or one per vertex
    std::vector<uint32_t> indices; // triangles, clockwise seen from above (left-handed front faces)

    uint32_t AddVertex(engine::Vector3 p, engine::Vector3 n, engine::Vector2 uv);
    void AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d); // a-b-c-d around the quad
    // A box with a face of its own on each side (flat normals), facing outward.
    void AddBox(engine::Vector3 centre, engine::Quaternion rotation, engine::Vector3 size);
    // The same box as positions and triangles only, for a mesh that is collided with and never
    // drawn: its normals and texture coordinates would go unread.
    void AddBoxShape(engine::Vector3 centre, engine::Quaternion rotation, engine::Vector3 size);
    // Room for `boxes` more boxes, so a long run of them is not copied as the lists grow
    // (`shaded`: with the normals and texture coordinates AddBox adds).
    void ReserveBoxes(size_t boxes, bool shaded = true);
    size_t TriangleCount() const { return indices.size() / 3; }
};

// A strip between two polylines sampled around the closed loop: row k joins left[k] to right[k].
TrackMesh LoopStrip(const std::vector<engine::Vector3>& left, const std::vector<engine::Vector3>& right,
                    const std::vector<engine::Vector3>& normals, const std::vector<float>& distances,
                    float uvWidth);

} // namespace Tolvex::Tracks
