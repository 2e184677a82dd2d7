/*
 * Turns the sampled centre line into the circuit's surfaces: road, verges, kerbs and barrier
 * boxes. Of first offsets each sample sideways into four rails, the road edges and the barrier
 * lines. Neighbouring strips share a rail, so road and verge meet without a gap. Kerbs are built
 * from the analysed corners, while the barrier boxes are fitted to the finished barrier rails.
 */
#include "tracks/TrackSurfaces.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Tolvex::Tracks {

using engine::Vector3;

// Distance from the centre line to a wall's inner face; it follows the road's width at that
// sample. A 12 m road with 4 m of runoff gives 10 m.
float BarrierOffset(const TrackLayout& layout, const CentrelineSample& s) {
    return 0.5f * s.width + layout.runoff;
}

namespace {

std::vector<KerbRun> KerbRunsOf(const Centreline& line, const TrackAnalysis& analysis) {
    std::vector<KerbRun> runs;
    for (const Corner& c : analysis.corners) {
        if (c.kind == CornerKind::Sweeper && c.minRadius > 150.f) continue;
        // A corner across the line ends at a smaller distance than it starts. On a 1000 m lap, 980
        // to 20 becomes 980 to 1020, and the run 974 to 1026, so AddKerb can simply count upwards.
        float end = c.end;
        if (end < c.start) end += line.length();
        // A right-hander throws the car to the left, so its kerb is on the left.
        runs.push_back({c.start - 6.f, end + 6.f, c.turn > 0 ? Side::Left : Side::Right});
    }
    return runs;
}

// Blocks of their own vertices, so each can be red or white without a texture.
void AddKerb(TrackMesh& mesh, const Centreline& line, const KerbRun& run) {
    const float sign = run.side == Side::Right ? 1.f : -1.f;
    const engine::Color red{0.85f, 0.1f, 0.08f, 1}, white{0.95f, 0.95f, 0.95f, 1};
    int block = 0;
    // The last block is cut short at the run's end, and the small tolerance keeps rounding from
    // adding a sliver after it.
    for (float d = run.start; d < run.end - 1e-3f; d += kKerbBlock, ++block) {
        const CentrelineSample a = line.At(d), b = line.At(std::min(d + kKerbBlock, run.end));
        const float ea = 0.5f * a.width, eb = 0.5f * b.width;
        Vector3 p[4] = {Centreline::Offset(a, sign * ea, kKerbLift), Centreline::Offset(b, sign * eb, kKerbLift),
                        Centreline::Offset(b, sign * (eb + kKerbWidth), kKerbLift),
                        Centreline::Offset(a, sign * (ea + kKerbWidth), kKerbLift)};
        if (sign < 0) std::swap(p[1], p[3]); // keep the front face up on the left side too
        const Vector3 up = engine::Vec::Normalized(a.up + b.up);
        uint32_t idx[4];
        for (int i = 0; i < 4; ++i) {
            idx[i] = mesh.AddVertex(p[i], up, {i >= 2 ? 1.f : 0.f, i == 1 || i == 2 ? 1.f : 0.f});
            // One colour per vertex, pushed in step with AddVertex so the two arrays stay aligned.
            mesh.colors.push_back(block % 2 ? white : red);
        }
        mesh.AddQuad(idx[0], idx[1], idx[2], idx[3]);
    }
}

// Greedy merge: extend the box while every inner-face point in between stays within a few
// centimetres of the straight line from the first to the last.
void AddBarrierSide(std::vector<BarrierBox>& boxes, const TrackLayout& layout, const std::vector<Vector3>& face,
                    const Centreline& line, Side side) {
    const int n = static_cast<int>(face.size());
    const float sign = side == Side::Right ? 1.f : -1.f;
    int k = 0;
    while (k < n) {
        int j = k + 1; // the box ends at face[j]; j == n closes the loop at face[0]
        while (j < n && j - k < 24) {
            // Each longer chord is a new line, so all points in between are tested again, not just
            // the newest. The candidate never passes n, so the last box ends at face[0] and none
            // overlaps the start of the loop.
            const int candidate = j + 1;
            const Vector3 a = face[k], b = face[candidate % n];
            const Vector3 ab = b - a;
            const float len = glm::length(ab);
            bool straight = len > 0;
            for (int m = k + 1; m < candidate && straight; ++m) {
                const Vector3 p = face[m] - a;
                const Vector3 off = p - ab * (glm::dot(p, ab) / (len * len));
                straight = glm::length(off) < 0.03f;
            }
            if (!straight) break;
            j = candidate;
        }
        const Vector3 a = face[k], b = face[j % n];
        const CentrelineSample& s = line.Sample(k);
        // Flattened because on banked road the sample's right vector tilts, which would shift the
        // wall up or down.
        Vector3 outward = s.right * sign;
        outward.y = 0;
        outward = engine::Vec::Normalized(outward);
        const Vector3 along = b - a;
        BarrierBox box;
        box.side = side;
        // Thickness, height and length match the box's local x, y and z. The extra 0.3 m gives
        // 0.15 m at each end, so neighbouring boxes overlap at the joints.
        box.size = {layout.barrierThickness, layout.barrierHeight, glm::length(along) + 0.3f};
        box.rotation = engine::Quat::LookRotation(along, Vector3(0, 1, 0));
        // Sunk a little into the verge so banking never opens a gap under the wall.
        box.centre = 0.5f * (a + b) + outward * (0.5f * layout.barrierThickness) +
                     Vector3(0, 0.5f * layout.barrierHeight - 0.2f, 0);
        boxes.push_back(box);
        k = j;
    }
}

} // namespace

TrackSurfaces TrackSurfaces::Of(const TrackLayout& layout, const Centreline& line, const TrackAnalysis& analysis) {
    TrackSurfaces t;
    const auto& samples = line.samples();
    const size_t n = samples.size();
    if (n == 0) return t;
    std::vector<Vector3> normals(n);
    // One entry more than the samples: the closing piece must end at the lap length, not at the
    // first sample's distance.
    std::vector<float> distances(n + 1);
    for (size_t k = 0; k < n; ++k) {
        const CentrelineSample& s = samples[k];
        const float edge = 0.5f * s.width;
        const float barrier = BarrierOffset(layout, s);
        t.leftEdge.push_back(Centreline::Offset(s, -edge));
        t.rightEdge.push_back(Centreline::Offset(s, edge));
        t.leftBarrier.push_back(Centreline::Offset(s, -barrier));
        t.rightBarrier.push_back(Centreline::Offset(s, barrier));
        normals[k] = s.up;
        distances[k] = s.distance;
    }
    distances[n] = line.length();
    t.road = LoopStrip(t.leftEdge, t.rightEdge, normals, distances, layout.roadWidth);

    TrackMesh left = LoopStrip(t.leftBarrier, t.leftEdge, normals, distances, layout.runoff);
    TrackMesh right = LoopStrip(t.rightEdge, t.rightBarrier, normals, distances, layout.runoff);
    t.verges = left;
    // Taken before the right verge is appended, as its indices count from its own first vertex.
    // With 200 left vertices, right index 3 becomes 203.
    const auto base = static_cast<uint32_t>(t.verges.positions.size());
    t.verges.positions.insert(t.verges.positions.end(), right.positions.begin(), right.positions.end());
    t.verges.normals.insert(t.verges.normals.end(), right.normals.begin(), right.normals.end());
    t.verges.uvs.insert(t.verges.uvs.end(), right.uvs.begin(), right.uvs.end());
    for (uint32_t i : right.indices) t.verges.indices.push_back(base + i);

    t.kerbRuns = KerbRunsOf(line, analysis);
    for (const KerbRun& run : t.kerbRuns) AddKerb(t.kerbs, line, run);

    AddBarrierSide(t.barriers, layout, t.leftBarrier, line, Side::Left);
    AddBarrierSide(t.barriers, layout, t.rightBarrier, line, Side::Right);
    return t;
}

} // namespace Tolvex::Tracks
