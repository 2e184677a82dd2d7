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
    const float blend = 70.f;
    float reach = 0;
    for (const CentrelineSample& s : line.samples()) reach = std::max(reach, BarrierOffset(layout, s));
    reach += layout.barrierThickness + f.cellSize + blend;

    // Each sample visits the vertices within its reach (cheaper than each vertex searching
    // for samples): first to find every vertex's nearest sample, then to hold the land down.
    const size_t count = static_cast<size_t>(f.columns) * f.rows;
    std::vector<float> nearestDistance(count, reach);
    std::vector<int> nearest(count, -1);
    // Squared lengths are compared first, in double and with a margin well beyond one rounding,
    // so the square root is taken only where the distance itself can decide.
    const double reachSquared = static_cast<double>(reach) * reach * (1 + 1e-6);
    auto forVerticesNear = [&](const CentrelineSample& s, auto&& within, auto&& fn) {
        const int c0 = std::max(0, static_cast<int>(std::floor((s.position.x - reach - f.originX) / f.cellSize)));
        const int c1 = std::min(f.columns - 1, static_cast<int>(std::ceil((s.position.x + reach - f.originX) / f.cellSize)));
        const int r0 = std::max(0, static_cast<int>(std::floor((s.position.z - reach - f.originZ) / f.cellSize)));
        const int r1 = std::min(f.rows - 1, static_cast<int>(std::ceil((s.position.z + reach - f.originZ) / f.cellSize)));
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const float x = f.originX + f.cellSize * static_cast<float>(c);
                const float z = f.originZ + f.cellSize * static_cast<float>(r);
                const double dx = x - s.position.x, dz = z - s.position.z;
                const size_t v = static_cast<size_t>(r) * f.columns + c;
                if (!within(v, dx * dx + dz * dz)) continue;
                const float d = PlanarDistance(x - s.position.x, z - s.position.z);
                if (d <= reach) fn(v, d);
            }
        }
    };
    const auto& samples = line.samples();
    for (size_t m = 0; m < samples.size(); ++m) {
        forVerticesNear(
            samples[m],
            // Only a distance below the vertex's nearest so far changes anything.
            [&](size_t v, double squared) {
                const double best = nearestDistance[v];
                return squared <= best * best * (1 + 1e-6);
            },
            [&](size_t v, float d) {
                if (nearest[v] < 0 || d < nearestDistance[v]) {
                    nearestDistance[v] = d;
                    nearest[v] = static_cast<int>(m);
                }
            });
    }
    auto corridorOf = [&](const CentrelineSample& s) { return BarrierOffset(layout, s) + layout.barrierThickness + f.cellSize; };
    // The nearest sample lifts low land up to the road, so no embankment floats; every sample
    // near enough then holds the land down, so where two parts of the lap run side by side the
    // ground stays under both. A whole cell of margin keeps the surface between vertices below
    // the verge too.
    for (int r = 0; r < f.rows; ++r) {
        for (int c = 0; c < f.columns; ++c) {
            const size_t v = static_cast<size_t>(r) * f.columns + c;
            float h = land(f.originX + f.cellSize * static_cast<float>(c), f.originZ + f.cellSize * static_cast<float>(r));
            if (nearest[v] >= 0) {
                const CentrelineSample& s = samples[nearest[v]];
                const float road = LowestSurface(layout, s) - 0.15f;
                const float corridor = corridorOf(s);
                h = road + (h - road) * SmoothStep(corridor, corridor + blend, nearestDistance[v]);
            }
            f.heights[v] = h;
        }
    }
    for (const CentrelineSample& s : samples) {
        const float road = LowestSurface(layout, s) - 0.15f;
        const float corridor = corridorOf(s);
        forVerticesNear(
            // Land already at or below this sample's road stays as it is.
            s, [&](size_t v, double squared) { return squared <= reachSquared && f.heights[v] > road; },
            [&](size_t v, float d) {
                float& h = f.heights[v];
                h = std::min(h, road + (std::max(h, road) - road) * SmoothStep(corridor, corridor + blend, d));
            });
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
