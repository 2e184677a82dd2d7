#include "tracks/TrackPlacements.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tracks/SampleIndex.h"

namespace Tolvex::Tracks {

using engine::Vector3;

Pose RoadPose(const Centreline& line, float distance, float lateral, float lift) {
    const CentrelineSample s = line.At(distance);
    return {Centreline::Offset(s, lateral, lift), engine::Quat::LookRotation(s.tangent, s.up), s.distance};
}

namespace {

float Corridor(const TrackLayout& layout, const CentrelineSample& s) {
    return BarrierOffset(layout, s) + layout.barrierThickness;
}

// A box across the whole corridor, barrier to barrier.
TriggerBox Gate(const TrackLayout& layout, const Centreline& line, float distance, float depth, float height) {
    const CentrelineSample s = line.At(distance);
    return {RoadPose(line, distance), {2 * BarrierOffset(layout, s), height, depth}, {0, 0.5f * height, 0}};
}

// Cheap deterministic noise in 0..1, so props land in the same places on every load.
float Hash01(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// True when nothing of the lap but the stretch around `distance` comes within `clearance`
// of the point's barrier corridor.
bool ClearOfTrack(const TrackLayout& layout, const Centreline& line, const SampleIndex& index, Vector3 p,
                  float clearance) {
    bool clear = true;
    index.ForEachNear(p.x, p.z, BarrierOffset(layout, line.samples().front()) * 2 + clearance + 20.f, [&](int m) {
        const CentrelineSample& s = line.samples()[m];
        if (index.HorizontalDistance(m, p.x, p.z) < Corridor(layout, s) + clearance) clear = false;
    });
    return clear;
}

std::vector<Pose> RouteNodes(const Centreline& line) {
    const auto& s = line.samples();
    const int n = static_cast<int>(s.size());
    const float ds = line.spacing();
    // The race follows a uniform Catmull-Rom through these nodes: keep its chord sag within
    // half a metre, and let the spacing change gently so the spline does not bulge where a
    // long gap meets a short one.
    const int window = std::max(1, static_cast<int>(40.f / ds));
    std::vector<float> spacing(n);
    for (int k = 0; k < n; ++k) {
        float peak = 0;
        for (int m = -window; m <= window; ++m) peak = std::max(peak, std::abs(line.Sample(k + m).curvature));
        const float radius = peak > 1e-5f ? 1.f / peak : 1e5f;
        // At most 20 m apart even on a straight: a stuck driver goes back to the node before
        // the one its route target last reached, and each metre of gap is a metre driven twice.
        spacing[k] = std::clamp(std::sqrt(8.f * radius * 0.5f), 6.f, 20.f);
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 1; k < 2 * n; ++k) spacing[k % n] = std::min(spacing[k % n], spacing[(k - 1) % n] + 0.5f * ds);
        for (int k = 2 * n - 2; k >= 0; --k) spacing[k % n] = std::min(spacing[k % n], spacing[(k + 1) % n] + 0.5f * ds);
    }
    std::vector<float> at{0};
    while (true) {
        const float next = at.back() + spacing[line.IndexAt(at.back())];
        if (next > line.length() - 0.5f * spacing[line.IndexAt(next)]) break;
        at.push_back(next);
    }
    // Stretch or squeeze the whole set a little so that the last gap, into the line, is as
    // long as the spacing wants there rather than whatever was left over.
    const float scale = line.length() / (at.back() + spacing[line.IndexAt(at.back())]);
    for (float& d : at) d *= scale;
    std::vector<Pose> nodes;
    for (float d : at) nodes.push_back(RoadPose(line, d));
    return nodes;
}

// A car that has left the road or rolled goes back to the last of these it passed: the
// closer together they are, the less of the lap it drives twice.
std::vector<TriggerBox> RespawnPoints(const TrackLayout& layout, const Centreline& line) {
    constexpr float kSpacing = 50.f;
    const float lap = line.length();
    const int count = std::max(4, static_cast<int>(std::lround(lap / kSpacing)));
    std::vector<TriggerBox> points;
    for (int i = 0; i < count; ++i)
        points.push_back(Gate(layout, line, 12.f + static_cast<float>(i) * lap / static_cast<float>(count), 4, 6));
    return points;
}

std::vector<CheckpointMark> Checkpoints(const TrackLayout& layout, const Centreline& line, const TrackAnalysis& a) {
    std::vector<CheckpointMark> marks;
    const float lap = line.length();
    const int count = std::clamp(static_cast<int>(std::lround(lap / 400.f)), 3, 10);
    // The first one comes early: the budget at the start is only ten seconds, from a standstill.
    std::vector<float> at;
    for (int i = 0; i < count; ++i) at.push_back(100.f + static_cast<float>(i) * (lap / static_cast<float>(count)));
    for (int i = 0; i < count; ++i) {
        CheckpointMark m;
        m.box = Gate(layout, line, at[i], 3, 6);
        m.kind = CheckpointKind::TimeCheckpoint;
        const float reference = a.TimeBetween(line, at[i], at[(i + 1) % count]);
        m.timeToAdd = std::ceil(1.5f * reference + 1.f);
        marks.push_back(m);
    }
    // Speed traps where the reference car is quickest on the longest straights.
    std::vector<Straight> straights = a.straights;
    std::sort(straights.begin(), straights.end(), [](const Straight& x, const Straight& y) { return x.Length() > y.Length(); });
    if (straights.size() > 3) straights.resize(3);
    if (straights.empty() && !a.speed.empty()) {
        const auto best = std::max_element(a.speed.begin(), a.speed.end()) - a.speed.begin();
        straights.push_back({static_cast<float>(best) * line.spacing(), static_cast<float>(best) * line.spacing()});
    }
    for (const Straight& st : straights) {
        float best = st.start, fastest = -1;
        for (float d = st.start; d <= st.end; d += line.spacing()) {
            const float v = a.speed[line.IndexAt(d)];
            if (v >= fastest) { fastest = v; best = d; }
        }
        CheckpointMark m;
        m.box = Gate(layout, line, line.Wrap(best - 10.f), 3, 6);
        m.kind = CheckpointKind::Speedtrap;
        m.timeToAdd = 0;
        marks.push_back(m);
    }
    std::sort(marks.begin(), marks.end(), [](const CheckpointMark& x, const CheckpointMark& y) {
        return x.box.pose.distance < y.box.pose.distance;
    });
    return marks;
}

// One box on the chord from `from` to `to`, wide enough to hold the curve between them.
TriggerBox ChordBox(const TrackLayout& layout, const Centreline& line, float from, float to) {
    const Vector3 p0 = line.At(from).position, p1 = line.At(to).position;
    const Vector3 chord = p1 - p0;
    const float length = glm::length(chord);
    float sag = 0;
    for (float d = from; d <= to; d += line.spacing()) {
        const Vector3 q = line.At(d).position - p0;
        const Vector3 off = length > 0 ? q - chord * (glm::dot(q, chord) / (length * length)) : q;
        sag = std::max(sag, glm::length(Vector3(off.x, 0, off.z)));
    }
    const float height = 6.f + std::abs(chord.y);
    const CentrelineSample mid = line.At(0.5f * (from + to));
    TriggerBox box;
    box.pose = {0.5f * (p0 + p1), engine::Quat::LookRotation(chord, Vector3(0, 1, 0)), line.Wrap(from)};
    box.size = {2 * (BarrierOffset(layout, mid) + sag), height, length};
    box.centre = {0, 0.5f * height - 1.f, 0};
    return box;
}

std::vector<BrakeZoneMark> BrakeZones(const TrackLayout& layout, const Centreline& line) {
    std::vector<BrakeZoneMark> zones;
    // Zones are for the computer drivers, who brake only where a zone tells them to: read the
    // lap the way they can drive it, not the way the reference car can.
    const TrackAnalysis a = TrackAnalysis::Of(line, kDriverEnvelope);
    const int n = static_cast<int>(a.speed.size());
    if (n == 0) return zones;
    const float ds = line.spacing();
    // Still part of the corner: where the road allows less than this much more than the zone.
    constexpr float kTightFactor = 1.25f;
    // Pieces of a long zone follow the curve; one box on the chord of a whole hairpin would
    // reach across the infield.
    constexpr float kLongestBox = 40.f;
    auto braking = [&](int k) { return a.speed[(k + 1) % n] < a.speed[k % n] - 1e-3f; };
    int start = 0;
    while (start < n && braking(start)) ++start; // begin outside a zone
    for (int k = start; k < start + n;) {
        if (!braking(k)) { ++k; continue; }
        const int first = k;
        while (k < first + n && braking(k)) ++k;
        const float vIn = a.speed[first % n], vOut = a.speed[k % n];
        if (vIn - vOut < 15.f / 3.6f) continue;
        BrakeZoneMark z;
        z.targetSpeed = std::max(20.f, std::floor(vOut * 3.6f / 5.f) * 5.f);
        // The zone holds the speed through the whole tight part of the corner, not only into
        // its slowest point: let go there, a driver pulls out at full throttle while the road
        // still turns as hard, and runs wide into the wall.
        const float held = z.targetSpeed / 3.6f;
        int last = k;
        while (last + 1 < first + n && a.grip[(last + 1) % n] < kTightFactor * held) ++last;
        z.start = static_cast<float>(first) * ds;
        z.end = static_cast<float>(last) * ds;
        const int pieces = std::max(1, static_cast<int>(std::ceil((z.end - z.start) / kLongestBox)));
        const float piece = (z.end - z.start) / static_cast<float>(pieces);
        for (int i = 0; i < pieces; ++i) {
            BrakeBox b;
            b.start = z.start + static_cast<float>(i) * piece;
            b.end = b.start + piece;
            b.box = ChordBox(layout, line, b.start, b.end);
            // Up to the slowest point the car must come down to the zone's speed; beyond it,
            // each stretch holds what its own part of the corner allows.
            float allowed = z.targetSpeed;
            if (b.start >= static_cast<float>(k) * ds) {
                float grip = 1e9f;
                for (float d = b.start; d <= b.end + 0.5f * ds; d += ds) grip = std::min(grip, a.grip[line.IndexAt(d)]);
                allowed = std::max(allowed, std::floor(grip * 3.6f / 5.f) * 5.f);
            }
            b.targetSpeed = allowed;
            z.boxes.push_back(b);
        }
        zones.push_back(z);
    }
    return zones;
}

std::vector<TriggerBox> NitroZones(const TrackLayout& layout, const Centreline& line, const TrackAnalysis& a) {
    std::vector<TriggerBox> zones;
    for (const Straight& st : a.straights) {
        if (st.Length() < 200.f) continue;
        zones.push_back(Gate(layout, line, line.Wrap(st.start + 15.f), 4, 6));
    }
    return zones;
}

std::vector<Pose> NitroRoute(const TrackLayout& layout, const Centreline& line) {
    const float lap = line.length();
    const int pickups = std::clamp(static_cast<int>(std::lround(lap / 250.f)), 3, 100 / kNitroPickupSpacing);
    const auto& s = line.samples();
    const float ds = line.spacing();
    // Keep pickups off the grid and the first metres after the line, where the whole field
    // would take them at the start.
    auto allowed = [&](float d) { return d > 40.f && d < lap - 80.f; };
    auto straight = [&](float d) { return std::abs(s[line.IndexAt(d)].curvature) < 1.f / 250.f; };
    std::vector<float> at;
    const float slice = lap / static_cast<float>(pickups);
    for (int k = 0; k < pickups; ++k) {
        const float target = (static_cast<float>(k) + 0.5f) * slice;
        float chosen = -1;
        for (float off = 0; off < 0.5f * slice && chosen < 0; off += ds) {
            for (float d : {target + off, target - off}) {
                if (chosen < 0 && allowed(d) && straight(d) && (at.empty() || d > at.back() + 30.f)) chosen = d;
            }
        }
        if (chosen < 0 && allowed(target) && (at.empty() || target > at.back() + 30.f)) chosen = target;
        if (chosen >= 0) at.push_back(chosen);
    }
    std::vector<Pose> route{RoadPose(line, 20.f, 0, kPickupLift)};
    float previous = 20.f;
    for (size_t k = 0; k < at.size(); ++k) {
        for (int f = 1; f < kNitroPickupSpacing; ++f) {
            const float d = previous + (at[k] - previous) * static_cast<float>(f) / kNitroPickupSpacing;
            route.push_back(RoadPose(line, d, 0, kPickupLift));
        }
        // Alternate sides so that taking every pickup costs the player a line.
        const float side = (k % 2 == 0 ? -1.f : 1.f) * 0.25f * line.At(at[k]).width;
        route.push_back(RoadPose(line, at[k], side, kPickupLift));
        previous = at[k];
    }
    (void)layout;
    return route;
}

std::vector<Pose> CameraSpots(const TrackLayout& layout, const Centreline& line, const SampleIndex& index,
                              const TrackGround& ground) {
    std::vector<Pose> spots;
    const int count = std::max(6, static_cast<int>(std::lround(line.length() / 150.f)));
    for (int i = 0; i < count; ++i) {
        const float d = (static_cast<float>(i) + 0.25f) * line.length() / static_cast<float>(count);
        const CentrelineSample s = line.At(d);
        // Outside of the corner sees the cars come at the camera and sweep past it.
        float preferred = std::abs(s.curvature) > kCornerCurvature ? (s.curvature > 0 ? -1.f : 1.f)
                                                                   : (i % 2 == 0 ? 1.f : -1.f);
        bool placed = false;
        for (float extra : {10.f, 20.f, 35.f}) {
            for (float side : {preferred, -preferred}) {
                if (placed) break;
                Vector3 p = s.position + s.right * side * (BarrierOffset(layout, s) + extra);
                if (!ClearOfTrack(layout, line, index, p, 4.f)) continue;
                p.y = std::max(s.position.y, ground.HeightAt(p.x, p.z)) + 5.f;
                const Vector3 look = s.position + Vector3(0, 1, 0) - p;
                spots.push_back({p, engine::Quat::LookRotation(look, Vector3(0, 1, 0)), s.distance});
                placed = true;
            }
        }
    }
    return spots;
}

std::vector<PropSpot> Props(const TrackLayout& layout, const Centreline& line, const SampleIndex& index,
                            const TrackGround& ground) {
    std::vector<PropSpot> props;
    const float step = 14.f;
    uint32_t k = 0;
    for (float d = 0; d < line.length(); d += step, ++k) {
        const CentrelineSample s = line.At(d);
        for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
            const float side = sideIndex == 0 ? -1.f : 1.f;
            if (Hash01(k, 7u + sideIndex) < 0.35f) continue;
            const float out = BarrierOffset(layout, s) + 8.f + 50.f * Hash01(k, 11u + sideIndex);
            const float along = (Hash01(k, 13u + sideIndex) - 0.5f) * step;
            Vector3 p = s.position + s.right * side * out + s.tangent * along;
            if (!ClearOfTrack(layout, line, index, p, 5.f)) continue;
            p.y = ground.HeightAt(p.x, p.z);
            props.push_back({p, 360.f * Hash01(k, 17u + sideIndex), 0.7f + 0.6f * Hash01(k, 19u + sideIndex)});
        }
    }
    return props;
}

} // namespace

TrackPlacements TrackPlacements::Of(const TrackLayout& layout, const Centreline& line, const TrackAnalysis& analysis,
                                    const TrackGround& ground) {
    TrackPlacements p;
    if (line.empty()) return p;
    const float lap = line.length();
    p.finishLine = Gate(layout, line, 0, 2, 6);
    const int slots = std::clamp(std::max(layout.gridSlots, layout.fieldSize), 1, kMaxGridSlots);
    for (int i = 0; i < slots; ++i) {
        const int row = i / 2, column = i % 2;
        const float back = 8.f + 8.f * static_cast<float>(row) + 4.f * static_cast<float>(column);
        const float width = line.At(lap - back).width;
        p.gridSlots.push_back(RoadPose(line, lap - back, (column == 0 ? -0.25f : 0.25f) * width, kSpawnLift));
    }
    p.timeTrialStart = RoadPose(line, lap - 100.f, 0, kSpawnLift);
    p.respawnPoints = RespawnPoints(layout, line);
    p.checkpoints = Checkpoints(layout, line, analysis);
    p.brakeZones = BrakeZones(layout, line);
    p.nitroZones = NitroZones(layout, line, analysis);
    p.routeNodes = RouteNodes(line);
    p.nitroRoute = NitroRoute(layout, line);
    const SampleIndex index(line);
    p.cameraSpots = CameraSpots(layout, line, index, ground);
    p.props = Props(layout, line, index, ground);
    return p;
}

} // namespace Tolvex::Tracks
