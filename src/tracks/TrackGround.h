#pragma once
// The land the circuit sits in: a plane on flat tracks, a height field on hilly ones. Under and
// beside the road the land stays just below the verge, so a car that leaves the road lands on
// ground rather than falling into a gap; further out it rolls into hills of its own.
#include <vector>

#include "tracks/Centreline.h"
#include "tracks/TrackMesh.h"

namespace Tolvex::Tracks {

struct HeightField {
    float originX = 0, originZ = 0; // world position of vertex (0, 0)
    float cellSize = 4;
    int columns = 0, rows = 0;      // vertices along x and along z
    std::vector<float> heights;     // row-major: heights[row * columns + column]

    float At(int column, int row) const { return heights[static_cast<size_t>(row) * columns + column]; }
    float HeightAt(float x, float z) const; // bilinear, clamped at the border
};

struct TrackGround {
    GroundKind kind = GroundKind::Flat;
    engine::Vector2 min{0, 0}, max{0, 0}; // covered rectangle in x, z
    float flatHeight = 0;
    HeightField field; // filled for HeightField ground
    TrackMesh mesh;

    static TrackGround Of(const TrackLayout& layout, const Centreline& line);
    float HeightAt(float x, float z) const;
};

inline constexpr float kGroundMargin = 250; // land beyond the outermost barrier, metres

} // namespace Tolvex::Tracks
