#include "tracks/TrackModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tracks/SampleIndex.h"

namespace Tolvex::Tracks {

using engine::Vector3;

TrackModel BuildTrack(const TrackLayout& layout) {
    TrackModel m;
    m.layout = layout;
    m.centreline = Centreline::FromLayout(layout);
    m.analysis = TrackAnalysis::Of(m.centreline);
    m.surfaces = TrackSurfaces::Of(layout, m.centreline, m.analysis);
    m.ground = TrackGround::Of(layout, m.centreline);
    m.placements = TrackPlacements::Of(layout, m.centreline, m.analysis, m.ground);
    return m;
}

float TrackModel::ElevationRange() const {
    float lo = 1e9f, hi = -1e9f;
    for (const CentrelineSample& s : centreline.samples()) {
        lo = std::min(lo, s.position.y);
        hi = std::max(hi, s.position.y);
    }
    return centreline.empty() ? 0 : hi - lo;
}

float TrackModel::MaxBanking() const {
    float b = 0;
    for (const CentrelineSample& s : centreline.samples()) b = std::max(b, std::abs(s.banking));
    return b;
}

namespace {

std::string At(const Vector3& p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.0f, %.0f)", static_cast<double>(p.x), static_cast<double>(p.z));
    return text;
}

bool SegmentsCross(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    auto cross = [](float ux, float uz, float vx, float vz) { return ux * vz - uz * vx; };
    const float d1 = cross(b.x - a.x, b.z - a.z, c.x - a.x, c.z - a.z);
    const float d2 = cross(b.x - a.x, b.z - a.z, d.x - a.x, d.z - a.z);
    const float d3 = cross(d.x - c.x, d.z - c.z, a.x - c.x, a.z - c.z);
    const float d4 = cross(d.x - c.x, d.z - c.z, b.x - c.x, b.z - c.z);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

// The race's own route spline: uniform Catmull-Rom through the nodes.
Vector3 RaceSpline(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float i) {
    return 0.5f * (2.f * p1 + (p2 - p0) * i + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * (i * i) +
                   (3.f * p1 - p0 - 3.f * p2 + p3) * (i * i * i));
}

} // namespace

std::vector<std::string> FindProblems(const TrackModel& m) {
    std::vector<std::string> problems;
    const std::string& name = m.layout.name;
    const Centreline& line = m.centreline;
    if (line.empty()) {
        problems.push_back(name + ": needs at least 3 distinct control nodes");
        return problems;
    }
    const auto& s = line.samples();
    const int n = static_cast<int>(s.size());
    const SampleIndex index(line);
    const float corridorGap = 2.f; // between the outer faces of two barriers that run side by side

    // The centre line must not cross itself, and two parts of the lap must not come so close
    // that their barriers overlap.
    bool crossed = false, crowded = false;
    std::vector<float> reach(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) reach[static_cast<std::size_t>(i)] = BarrierOffset(m.layout, s[i]) + m.layout.barrierThickness;
    for (int i = 0; i < n && !(crossed && crowded); ++i) {
        const CentrelineSample& a = s[i];
        const Vector3& aNext = line.Sample(i + 1).position;
        const float reachA = reach[static_cast<std::size_t>(i)];
        index.ForEachNearAfter(i, a.position.x, a.position.z, 2 * reachA + corridorGap + 10.f, [&](int j, float gap) {
            const CentrelineSample& b = s[j];
            const float reachB = reach[static_cast<std::size_t>(j)];
            const float along = line.Separation(a.distance, b.distance);
            if (!crossed && along > 4 * line.spacing() &&
                SegmentsCross(a.position, aNext, b.position, line.Sample(j + 1).position)) {
                crossed = true;
                problems.push_back(name + ": the road crosses itself near " + At(a.position));
            }
            // Within a corner the two sides are the same stretch of road; only parts that are
            // far apart along the lap count as neighbours.
            if (!crowded && along > engine::Mathf::PI * (reachA + reachB) && gap < reachA + reachB + corridorGap) {
                crowded = true;
                problems.push_back(name + ": two parts of the lap run too close together near " + At(a.position));
            }
        });
    }

    // The inside barrier of a corner tighter than the corridor would fold over itself.
    for (const Corner& c : m.analysis.corners) {
        const CentrelineSample apex = line.At(c.apex);
        const float need = BarrierOffset(m.layout, apex) + m.layout.barrierThickness + 1.f;
        if (c.minRadius < need) {
            char text[160];
            std::snprintf(text, sizeof text, ": a corner of radius %.1f m near %s is tighter than its barriers allow (%.1f m)",
                          static_cast<double>(c.minRadius), At(apex.position).c_str(), static_cast<double>(need));
            problems.push_back(name + text);
        }
    }

    // The drawn grid needs a straight road behind the line; slots added for a bigger field
    // follow the road wherever it goes.
    const auto& grid = m.placements.gridSlots;
    const std::size_t drawn = std::min(grid.size(), static_cast<std::size_t>(std::max(m.layout.gridSlots, 0)));
    if (drawn > 0) {
        const float back = line.length() - grid[drawn - 1].distance + 4.f;
        for (float d = -back; d <= 2.f; d += line.spacing()) {
            if (std::abs(line.At(d).curvature) > 1.f / 200.f) {
                problems.push_back(name + ": the grid behind the line is not on a straight");
                break;
            }
        }
    }

    // The race's own spline through the route nodes must stay on the road.
    const auto& nodes = m.placements.routeNodes;
    const int count = static_cast<int>(nodes.size());
    if (count < 20) problems.push_back(name + ": fewer than 20 route nodes");
    float worst = -1e9f;
    Vector3 worstAt{};
    for (int i = 0; i < count && count >= 4; ++i) {
        const Vector3& p0 = nodes[(i - 1 + count) % count].position;
        const Vector3& p1 = nodes[i].position;
        const Vector3& p2 = nodes[(i + 1) % count].position;
        const Vector3& p3 = nodes[(i + 2) % count].position;
        for (float t = 0.125f; t < 1.f; t += 0.125f) {
            const Vector3 q = RaceSpline(p0, p1, p2, p3, t);
            const int k = index.Nearest(q.x, q.z, 60.f);
            const float off = k < 0 ? 60.f : index.HorizontalDistance(k, q.x, q.z) - 0.5f * s[k].width;
            if (off > worst) { worst = off; worstAt = q; }
        }
    }
    if (worst > -1.5f) problems.push_back(name + ": the route between its nodes comes within 1.5 m of the road edge near " + At(worstAt));
    return problems;
}

} // namespace Tolvex::Tracks
