/*
 * Answers where a closed loop of nodes runs, and in which direction, at a given distance along the
 * lap. CachePositionsAndDistances has to run first: it builds a table of node distances and one
 * cubic polynomial per stretch between neighbouring nodes. A query is checked by Answers, turned
 * by Land into a table entry and a share of the stretch, then evaluated from that polynomial.
 * Distances add up straight chords between nodes, not the length of the curve. Noting queries also
 * overwrite the shared fields of the last look-up, which the Peek variants leave alone.
 */
#include "race/WaypointCircuit.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"

namespace Tolvex {

using engine::Vector3;

void WaypointCircuit::Awake() {
    if (waypointList.items.size() >= 2) CachePositionsAndDistances();
    numPoints = static_cast<int>(waypointList.items.size());
}

float WaypointCircuit::Length() {
    if (length_ == 0 && !distances.empty()) length_ = distances.back();
    return length_;
}

void WaypointCircuit::CachePositionsAndDistances() {
    const auto& nodes = waypointList.items;
    const std::size_t n = nodes.size();
    ++revision_;
    // One entry more than there are nodes: the last repeats the first node and holds the whole
    // lap. Four nodes on a square with sides of 10 give distances 0, 10, 20, 30, 40.
    points.assign(n + 1, Vector3(0, 0, 0));
    distances.assign(n + 1, 0.0f);
    cached_ = n >= 2;
    monotonic_ = true;
    float sum = 0;
    for (std::size_t k = 0; k <= n && n > 0; ++k) {
        engine::GameObject* a = nodes[k % n].get();
        engine::GameObject* b = nodes[(k + 1) % n].get();
        if (!a || !b) {
            // A missing node leaves its entries unset; the table is then no longer sorted.
            monotonic_ = false;
            continue;
        }
        points[k] = a->transform().position();
        distances[k] = sum;
        sum += engine::Vec::Distance(a->transform().position(), b->transform().position());
    }
    // The finite test is needed besides the sorting test, since comparisons with NaN are false and
    // a table holding one could still pass as sorted.
    ordered_ = monotonic_ && std::is_sorted(distances.begin(), distances.end()) &&
               std::all_of(distances.begin(), distances.end(), [](float d) { return std::isfinite(d); });
    segments_.clear();
    // With no nodes the modulo below would divide by zero.
    if (!cached_) return;
    const int count = static_cast<int>(n);
    // Entry `point` holds the stretch that ends at that node. Entries 0 and n both describe the
    // closing stretch, from the last node back to the first.
    for (int point = 0; point <= count; ++point)
        segments_.push_back(Terms(points[(point - 2 + count) % count], points[(point - 1 + count) % count],
                                  points[point % count], points[(point + 1) % count]));
}

int WaypointCircuit::Seek(float dist, int hint) const {
    const int end = static_cast<int>(distances.size());
    // A few steps either way cover a frame's travel; anything further is searched for.
    constexpr int kSteps = 4;
    int point = std::clamp(hint, 0, end);
    // Distances 0, 10, 20, 30, 40 with hint 1 and dist 25 step forward to entry 3, the first not
    // below 25.
    for (int k = 0; k < kSteps && point < end && distances[point] < dist; ++k) ++point;
    for (int k = 0; k < kSteps && point > 0 && !(distances[point - 1] < dist); ++k) --point;
    // Accepts the walk's result only if it is the true lower bound; a stale hint more than four
    // entries off falls through to the full search.
    if ((point == end || !(distances[point] < dist)) && (point == 0 || distances[point - 1] < dist)) return point;
    return static_cast<int>(std::lower_bound(distances.begin(), distances.end(), dist) - distances.begin());
}

bool WaypointCircuit::Answers(float dist) {
    const int n = static_cast<int>(waypointList.items.size());
    // The size test catches a node list that changed after the tables were built. Length() also
    // fills length_, which Land, being const, only reads, so this check has to come before Land.
    return cached_ && n >= 2 && static_cast<int>(distances.size()) == n + 1 && Length() > 0 && std::isfinite(dist);
}

Vector3 WaypointCircuit::GetRoutePosition(float dist, int* segment) {
    if (!Answers(dist)) return Fallback();
    const Landing at = Land(dist, segment);
    Note(at);
    return Evaluate(segments_[at.point], at.i);
}

Vector3 WaypointCircuit::PeekRoutePosition(float dist, int* segment) {
    if (!Answers(dist)) return Fallback();
    const Landing at = Land(dist, segment);
    return Evaluate(segments_[at.point], at.i);
}

WaypointCircuit::Landing WaypointCircuit::Land(float dist, int* segment) const {
    const int n = static_cast<int>(waypointList.items.size());
    const float length = length_;
    // floor, unlike truncation, also wraps negative distances forwards: on a lap of 40, -5 becomes
    // 35 and 45 becomes 5.
    dist = dist - std::floor(dist / length) * length;

    int point = 0;
    if (monotonic_) {
        // Hints are used only on an ordered table, where comparing an entry with its neighbour is
        // enough to prove it is the answer.
        if (segment && ordered_) {
            // Most look-ups land on the segment the last one found: Seek's answer, without the call.
            const int hint = *segment;
            const bool same = hint > 0 && hint < static_cast<int>(distances.size()) && distances[hint - 1] < dist && !(distances[hint] < dist);
            point = same ? hint : Seek(dist, hint);
            *segment = point;
        } else {
            point = static_cast<int>(std::lower_bound(distances.begin(), distances.end(), dist) - distances.begin());
        }
    } else {
        while (point < n && distances[point] < dist) ++point;
    }
    // A lap length set larger than the table's last distance can search past the end; this keeps
    // the index inside segments_.
    point = std::min(point, n);
    // The stretch runs from the node before (wrapping round the loop) to this one.
    const int before = point == 0 ? n - 1 : point - 1;
    // With the square above, 15 lands on entry 2 with share 0.5. Distance 0 lands on entry 0,
    // whose stretch runs from 30 back to 0, giving share 1: the first node itself.
    return {point, engine::Mathf::InverseLerp(distances[before], distances[point], dist)};
}

void WaypointCircuit::Note(const Landing& at) {
    const int n = static_cast<int>(waypointList.items.size());
    const int point = at.point;
    // The neighbours wrap round the loop (point runs 0..n).
    p1n = point == 0 ? n - 1 : point - 1;
    i = at.i;
    // With four nodes, point 1 gives neighbours 3, 0, 1, 2, while points 0 and 4 both give 2, 3,
    // 0, 1.
    p0n = point >= 2 ? point - 2 : point + n - 2;
    p3n = point + 1 >= n ? point + 1 - n : point + 1;
    p2n = point == n ? 0 : point;

    P0 = points[p0n];
    P1 = points[p1n];
    P2 = points[p2n];
    P3 = points[p3n];
}

RoutePoint WaypointCircuit::GetRoutePoint(float dist, int* segment) { return Point(dist, segment, true); }

RoutePoint WaypointCircuit::Point(float dist, int* segment, bool note) {
    RoutePoint rp;
    // A sound route and distance stay sound just ahead (a finite distance plus 0.1 is finite).
    if (!Answers(dist)) {
        rp.position = Fallback();
        rp.direction = engine::Vec::Normalized(Fallback() - rp.position);
        return rp;
    }
    const Landing at = Land(dist, segment);
    if (note) Note(at);
    rp.position = Evaluate(segments_[at.point], at.i);
    // The spline's own slope here: what the chord to a point a step ahead tends to, without a
    // second look-up. Only where the curve stalls (doubled nodes) does the chord stand in.
    rp.direction = engine::Vec::Normalized(Slope(segments_[at.point], at.i));
    if (rp.direction == engine::Vector3(0, 0, 0)) {
        // The look-ahead works on a copy, so the caller's hint stays on the segment of the
        // distance it asked for.
        int ahead = segment ? *segment : 0;
        const Landing next = Land(dist + 0.1f, segment ? &ahead : nullptr);
        if (note) Note(next);
        rp.direction = engine::Vec::Normalized(Evaluate(segments_[next.point], next.i) - rp.position);
    }
    return rp;
}

Vector3 WaypointCircuit::CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float i) {
    return Evaluate(Terms(p0, p1, p2, p3), i);
}

WaypointCircuit::Segment WaypointCircuit::Terms(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3) {
    // The terms are twice the real coefficients; Evaluate and Slope halve them. At i = 0 the sum
    // leaves p1, at i = 1 it leaves p2, so the curve passes through the nodes.
    return {2.0f * p1, p2 - p0, 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3, 3.0f * p1 - p0 - 3.0f * p2 + p3};
}

Vector3 WaypointCircuit::Slope(const Segment& s, float i) {
    return 0.5f * (s.linear + 2.0f * s.square * i + 3.0f * s.cube * (i * i));
}

Vector3 WaypointCircuit::Evaluate(const Segment& s, float i) {
    const float i2 = i * i;
    const float i3 = i2 * i;
    return 0.5f * (s.constant + s.linear * i + s.square * i2 + s.cube * i3);
}

} // namespace Tolvex
