#pragma once
// The closed route of a track: a loop of nodes turned into a smooth path (uniform Catmull-Rom
// through the nodes) that answers "where is the road, and which way does it run, this far
// along the lap". Positions and lap distances are cached once at creation; nodes must not move
// afterwards (the race manager only turns them).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Mathf.h"
#include "race/RoutePoint.h"
#include "race/WaypointList.h"

namespace Tolvex {

class WaypointCircuit : public engine::Component {
public:
    WaypointList waypointList;
    std::vector<float> distances;
    int numPoints = 0;
    std::vector<engine::Vector3> points;
    int p0n = 0, p1n = 0, p2n = 0, p3n = 0;
    float i = 0;
    engine::Vector3 P0{0, 0, 0}, P1{0, 0, 0}, P2{0, 0, 0}, P3{0, 0, 0};
    bool showPath = true;
    float pathSmoothness = 500;
    engine::Color pathColor{1, 0.92f, 0.016f, 1};

    void Awake() override;

    // One lap; read from the distance table on first use while it is 0.
    float Length();
    void Length(float value) {
        length_ = value;
        ++revision_;
    }
    // Rises whenever the answers may change (tables rebuilt, lap length set), so a caller may
    // keep an answer for a distance it asks about again.
    unsigned revision() const { return revision_; }

    const std::vector<engine::Ref<engine::GameObject>>& Waypoints() const { return waypointList.items; }
    // A route of fewer than 2 nodes has no path: queries then answer with the one node there
    // is (or the origin), so a broken track cannot crash a race.
    bool HasPath() const { return cached_; }

    RoutePoint GetRoutePoint(float dist) { return GetRoutePoint(dist, nullptr); }
    engine::Vector3 GetRoutePosition(float dist) { return GetRoutePosition(dist, nullptr); }
    // With `segment`, the node found is kept there for the next call: a racer asks about
    // nearly the same distances frame after frame, so its place is found without a search.
    RoutePoint GetRoutePoint(float dist, int* segment);
    engine::Vector3 GetRoutePosition(float dist, int* segment);
    // The same answers, leaving the fields of the last query as they were: for a look-up that
    // a later one of the same caller follows anyway.
    RoutePoint PeekRoutePoint(float dist, int* segment) { return Point(dist, segment, false); }
    engine::Vector3 PeekRoutePosition(float dist, int* segment);
    static engine::Vector3 CatmullRom(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3, float i);
    void CachePositionsAndDistances();

private:
    // One stretch of the spline as its polynomial's terms, so a look-up only evaluates it.
    struct Segment {
        engine::Vector3 constant, linear, square, cube;
    };
    static Segment Terms(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3);
    static engine::Vector3 Evaluate(const Segment& s, float i);
    // The derivative along the stretch (by its parameter, so not of unit length).
    static engine::Vector3 Slope(const Segment& s, float i);

    // The first table entry not below `dist` (as a search by halves finds it), looked for from
    // `hint` outwards.
    int Seek(float dist, int hint) const;
    // Whether the route can answer for `dist`; otherwise a look-up gives the fallback point.
    bool Answers(float dist);
    engine::Vector3 Fallback() const { return points.empty() ? engine::Vector3(0, 0, 0) : points.front(); }
    // Where a look-up lands: the table entry and the share of the stretch before it.
    struct Landing {
        int point;
        float i;
    };
    // The look-up proper, for a distance the route answers for.
    Landing Land(float dist, int* segment) const;
    // Keeps the landing as the last query's (p0n..p3n, P0..P3, i).
    void Note(const Landing& at);
    RoutePoint Point(float dist, int* segment, bool note);

    float length_ = 0;
    unsigned revision_ = 0;
    bool cached_ = false;
    bool monotonic_ = false; // every table entry set, so the table can be searched by halves
    bool ordered_ = false;   // and no entry below the one before (no broken node positions)
    std::vector<Segment> segments_; // by the table entry a look-up lands on
};

} // namespace Tolvex
