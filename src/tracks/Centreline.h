#pragma once
// The smooth closed centre line of a circuit, sampled at an even spacing with everything the
// rest of the track is derived from: arc length, direction, signed curvature, banking, width.
#include <vector>

#include "tracks/TrackLayout.h"

namespace Tolvex::Tracks {

struct CentrelineSample {
    engine::Vector3 position; // road centre, on the surface
    engine::Vector3 tangent;  // unit, along the race direction (climbs and dips included)
    engine::Vector3 right;    // unit, horizontal, to the driver's right
    engine::Vector3 across;   // unit, from the centre toward the right edge, on the banked surface
    engine::Vector3 up;       // surface normal
    float distance = 0;       // from the start/finish line, along the line
    float curvature = 0;      // 1/m in the horizontal plane; positive turns right
    float banking = 0;        // degrees; positive leans the road into a right-hand corner
    float width = 0;          // road width
};

class Centreline {
public:
    // Centripetal Catmull-Rom through the nodes as a closed loop: unlike the uniform form it
    // neither loops nor overshoots where nodes are spaced unevenly, so the road never crosses
    // itself between two nodes. At least 3 distinct nodes; fewer give an empty line.
    static Centreline FromLayout(const TrackLayout& layout);

    const std::vector<CentrelineSample>& samples() const { return samples_; }
    bool empty() const { return samples_.empty(); }
    float length() const { return length_; }
    float spacing() const { return spacing_; }
    // Distance along the line at which it passes each control node (node 0 at 0).
    const std::vector<float>& nodeDistances() const { return nodeDistances_; }

    float Wrap(float distance) const;
    int IndexAt(float distance) const; // the sample nearest to `distance`
    const CentrelineSample& Sample(int index) const; // index wrapped around the loop
    // Interpolated between the two neighbouring samples.
    CentrelineSample At(float distance) const;
    // A point on the banked surface `lateral` metres right of the centre (negative: left).
    static engine::Vector3 Offset(const CentrelineSample& s, float lateral, float lift = 0);
    // Shortest route distance between two distances on the loop.
    float Separation(float a, float b) const;

private:
    std::vector<CentrelineSample> samples_;
    std::vector<float> nodeDistances_;
    float length_ = 0;
    float spacing_ = 0;
};

} // namespace Tolvex::Tracks
