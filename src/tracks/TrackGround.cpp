#include "tracks/TrackGround.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tracks/SampleIndex.h"
#include "tracks/TrackSurfaces.h"

namespace Tolvex::Tracks {

using engine::Vector3;

float HeightField::HeightAt(float x, float z) const {
    if (columns < 2 || rows < 2) return heights.empty() ? 0 : heights.front();
    const float fx = std::clamp((x - originX) / cellSize, 0.f, static_cast<float>(columns - 1));
    const float fz = std::clamp((z - originZ) / cellSize, 0.f, static_cast<float>(rows - 1));
    const int c = std::min(static_cast<int>(fx), columns - 2);
    const int r = std::min(static_cast<int>(fz), rows - 2);
    const float u = fx - static_cast<float>(c), v = fz - static_cast<float>(r);
    const float h0 = At(c, r) + (At(c + 1, r) - At(c, r)) * u;
    const float h1 = At(c, r + 1) + (At(c + 1, r + 1) - At(c, r + 1)) * u;
    return h0 + (h1 - h0) * v;
}

float TrackGround::HeightAt(float x, float z) const {
    return kind == GroundKind::HeightField ? field.HeightAt(x, z) : flatHeight;
}

namespace {

float SmoothStep(float a, float b, float v) {
    const float t = std::clamp((v - a) / (b - a), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

// Lowest point of the cross-section out to the barriers: the verge on the low side of a
// banked corner dips below the centre.
float LowestSurface(const TrackLayout& layout, const CentrelineSample& s) {
    const float reach = BarrierOffset(layout, s) + layout.barrierThickness;
    return s.position.y - std::abs(std::sin(s.banking * engine::Mathf::Deg2Rad)) * reach;
}

} // namespace

TrackGround TrackGround::Of(const TrackLayout& layout, const Centreline& line) {
    TrackGround g;
    g.kind = layout.ground;
    if (line.empty()) return g;
    float lowest = 1e9f, highest = -1e9f;
    g.min = {1e9f, 1e9f};
    g.max = {-1e9f, -1e9f};
    for (const CentrelineSample& s : line.samples()) {
        g.min = glm::min(g.min, engine::Vector2(s.position.x, s.position.z));
        g.max = glm::max(g.max, engine::Vector2(s.position.x, s.position.z));
        lowest = std::min(lowest, LowestSurface(layout, s));
        highest = std::max(highest, s.position.y);
    }
    g.min -= engine::Vector2(kGroundMargin);
    g.max += engine::Vector2(kGroundMargin);
    g.flatHeight = lowest - 0.05f;

    if (g.kind == GroundKind::Flat) {
        const Vector3 up(0, 1, 0);
        const uint32_t a = g.mesh.AddVertex({g.min.x, g.flatHeight, g.min.y}, up, {g.min.x, g.min.y});
        const uint32_t b = g.mesh.AddVertex({g.min.x, g.flatHeight, g.max.y}, up, {g.min.x, g.max.y});
        const uint32_t c = g.mesh.AddVertex({g.max.x, g.flatHeight, g.max.y}, up, {g.max.x, g.max.y});
        const uint32_t d = g.mesh.AddVertex({g.max.x, g.flatHeight, g.min.y}, up, {g.max.x, g.min.y});
        g.mesh.AddQuad(a, b, c, d);
        return g;
    }

    HeightField& f = g.field;
    const float extent = std::max(g.max.x - g.min.x, g.max.y - g.min.y);
    f.cellSize = std::max(4.f, extent / 255.f);
    f.originX = g.min.x;
    f.originZ = g.min.y;
    f.columns = static_cast<int>(std::ceil((g.max.x - g.min.x) / f.cellSize)) + 1;
    f.rows = static_cast<int>(std::ceil((g.max.y - g.min.y) / f.cellSize)) + 1;
    g.max = {f.originX + f.cellSize * static_cast<float>(f.columns - 1),
             f.originZ + f.cellSize * static_cast<float>(f.rows - 1)};
    f.heights.resize(static_cast<size_t>(f.columns) * f.rows);

    // Hills of the land's own: a few long waves whose phase depends on the circuit, as high as
    // the circuit's own climbs so the road looks cut into the landscape rather than laid on it.
    const float phase = static_cast<float>(std::hash<std::string>{}(layout.name) % 1000) * 0.01f;
    const float relief = std::max(4.f, 0.6f * (highest - lowest));
    const float base = 0.5f * (lowest + highest);
    auto land = [&](float x, float z) {
        return base + relief * (0.5f * std::sin(x / 173.f + phase) * std::cos(z / 211.f - phase) +
                                0.3f * std::sin((x + z) / 97.f + 2 * phase) + 0.2f * std::cos((x - z) / 61.f));
    };
    const SampleIndex index(line);
    const float blend = 70.f;
    float reach = 0;
    for (const CentrelineSample& s : line.samples()) reach = std::max(reach, BarrierOffset(layout, s));
    reach += layout.barrierThickness + f.cellSize + blend;
    for (int r = 0; r < f.rows; ++r) {
        for (int c = 0; c < f.columns; ++c) {
            const float x = f.originX + f.cellSize * static_cast<float>(c);
            const float z = f.originZ + f.cellSize * static_cast<float>(r);
            const float hill = land(x, z);
            // Every sample near enough holds the land down, so where two parts of the lap run
            // side by side the ground stays under both. A whole cell of margin keeps the
            // interpolated surface between vertices below the verge too.
            // The nearest sample also lifts low land up to the road, so no embankment floats.
            float h = hill;
            const int nearest = index.Nearest(x, z, reach);
            if (nearest >= 0) {
                const CentrelineSample& s = line.samples()[nearest];
                const float corridor = BarrierOffset(layout, s) + layout.barrierThickness + f.cellSize;
                const float w = SmoothStep(corridor, corridor + blend, index.HorizontalDistance(nearest, x, z));
                const float road = LowestSurface(layout, s) - 0.15f;
                h = road + (hill - road) * w;
            }
            index.ForEachNear(x, z, reach, [&](int m) {
                const CentrelineSample& s = line.samples()[m];
                const float corridor = BarrierOffset(layout, s) + layout.barrierThickness + f.cellSize;
                const float w = SmoothStep(corridor, corridor + blend, index.HorizontalDistance(m, x, z));
                const float road = LowestSurface(layout, s) - 0.15f;
                h = std::min(h, road + (std::max(h, road) - road) * w);
            });
            f.heights[static_cast<size_t>(r) * f.columns + c] = h;
        }
    }

    for (int r = 0; r < f.rows; ++r) {
        for (int c = 0; c < f.columns; ++c) {
            const float hx = f.At(std::min(c + 1, f.columns - 1), r) - f.At(std::max(c - 1, 0), r);
            const float hz = f.At(c, std::min(r + 1, f.rows - 1)) - f.At(c, std::max(r - 1, 0));
            const Vector3 normal = engine::Vec::Normalized(Vector3(-hx, 2 * f.cellSize, -hz));
            const float x = f.originX + f.cellSize * static_cast<float>(c);
            const float z = f.originZ + f.cellSize * static_cast<float>(r);
            g.mesh.AddVertex({x, f.At(c, r), z}, normal, {x, z});
        }
    }
    for (int r = 0; r + 1 < f.rows; ++r) {
        for (int c = 0; c + 1 < f.columns; ++c) {
            const auto a = static_cast<uint32_t>(r * f.columns + c);
            const auto b = static_cast<uint32_t>((r + 1) * f.columns + c);
            g.mesh.AddQuad(a, b, b + 1, a + 1);
        }
    }
    return g;
}

} // namespace Tolvex::Tracks
