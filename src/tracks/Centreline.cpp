/*
 * Turns a layout's control nodes into a closed loop of evenly spaced road samples and answers
 * look-ups along it. FromLayout first traces a dense curve to measure arc length, then resamples
 * it, and only then derives direction, curvature, banking and the road's axes, since each step
 * reads the one before. Look-ups wrap their distance onto the lap and pick or blend samples. A
 * layout with fewer than three distinct nodes gives an empty line, on which Sample must not be
 * called because it takes a modulo by the sample count.
 */
#include "tracks/Centreline.h"

#include <algorithm>
#include <cmath>

namespace Tolvex::Tracks {

using engine::Vector3;

namespace {

// A point of the fine polyline. Its banking is unsigned here; the side comes later from the
// direction of the turn.
struct DensePoint {
    Vector3 position;
    float width;
    float bankingMagnitude;
};

// Eases from 0 to 1 with zero slope at both ends, so widths and banking do not kink at the nodes.
// A quarter of the way gives about 0.16.
float Smooth(float u) { return u * u * (3 - 2 * u); }

// The knots of a centripetal segment: they depend on its four points only, so a segment's
// many samples share them.
struct Knots {
    float t1, t2, t3;
};

Knots KnotsOf(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3) {
    // The square root of the chord makes the spline centripetal: chords of 4, 9 and 16 give knots
    // 2, 5 and 9. The lower bound keeps coinciding points from causing a division by zero in
    // Centripetal.
    auto knot = [](const Vector3& a, const Vector3& b) {
        return std::max(std::sqrt(glm::length(b - a)), 1e-3f);
    };
    const float t0 = 0;
    const float t1 = t0 + knot(p0, p1);
    const float t2 = t1 + knot(p1, p2);
    const float t3 = t2 + knot(p2, p3);
    return {t1, t2, t3};
}

Vector3 Centripetal(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                    const Knots& knots, float u) {
    const float t0 = 0, t1 = knots.t1, t2 = knots.t2, t3 = knots.t3;
    const float t = t1 + (t2 - t1) * u;
    // Repeated linear blending: four points become three, then two, then one. At u = 0 the result
    // is p1 and at u = 1 it is p2.
    const Vector3 a1 = (t1 - t) / (t1 - t0) * p0 + (t - t0) / (t1 - t0) * p1;
    const Vector3 a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
    const Vector3 a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
    const Vector3 b1 = (t2 - t) / (t2 - t0) * a1 + (t - t0) / (t2 - t0) * a2;
    const Vector3 b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
    return (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
}

Vector3 Position(const ControlNode& n) { return {n.x, n.y, n.z}; }

// Box filter over the loop.
std::vector<float> SmoothLoop(const std::vector<float>& v, int halfWindow) {
    const int n = static_cast<int>(v.size());
    std::vector<float> out(v.size());
    for (int i = 0; i < n; ++i) {
        float sum = 0;
        // The double modulo wraps negative indices too, and still holds when the window is wider
        // than the loop.
        for (int k = -halfWindow; k <= halfWindow; ++k) sum += v[((i + k) % n + n) % n];
        out[i] = sum / static_cast<float>(2 * halfWindow + 1);
    }
    return out;
}

} // namespace

Centreline Centreline::FromLayout(const TrackLayout& layout) {
    Centreline line;
    std::vector<ControlNode> nodes;
    for (const ControlNode& n : layout.nodes) {
        // Nodes closer than 0.01 to the last kept one are dropped, as they would give a stretch of
        // almost no length.
        if (nodes.empty() || glm::length(Position(n) - Position(nodes.back())) > 0.01f) nodes.push_back(n);
    }
    // A layout may close its loop by repeating the first node; the wrap-around below already does
    // that.
    if (nodes.size() > 1 && glm::length(Position(nodes.front()) - Position(nodes.back())) <= 0.01f)
        nodes.pop_back();
    if (nodes.size() < 3) return line;
    const int count = static_cast<int>(nodes.size());

    // Dense polyline first: its arc length is what the even resampling walks.
    std::vector<DensePoint> dense;
    std::vector<float> denseDistance;
    std::vector<float> nodeDistance(nodes.size());
    float run = 0;
    for (int i = 0; i < count; ++i) {
        const ControlNode& n0 = nodes[(i - 1 + count) % count];
        const ControlNode& n1 = nodes[i];
        const ControlNode& n2 = nodes[(i + 1) % count];
        const ControlNode& n3 = nodes[(i + 2) % count];
        const float chord = glm::length(Position(n2) - Position(n1));
        // One step per 0.25 of chord, but at least 16: a chord of 10 gets 40 steps, a chord of 2
        // gets 16.
        const int steps = std::max(16, static_cast<int>(std::ceil(chord / 0.25f)));
        const Knots knots = KnotsOf(Position(n0), Position(n1), Position(n2), Position(n3));
        // u stops short of 1, because that point is the next segment's first and would be stored
        // twice.
        for (int s = 0; s < steps; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(steps);
            const Vector3 p = Centripetal(Position(n0), Position(n1), Position(n2), Position(n3), knots, u);
            if (!dense.empty()) run += glm::length(p - dense.back().position);
            if (s == 0) nodeDistance[i] = run;
            const float w = Smooth(u);
            dense.push_back({p, layout.WidthAt(n1) + (layout.WidthAt(n2) - layout.WidthAt(n1)) * w,
                             std::abs(n1.banking) + (std::abs(n2.banking) - std::abs(n1.banking)) * w});
            denseDistance.push_back(run);
        }
    }
    const float length = run + glm::length(dense.front().position - dense.back().position);
    // Repeating the first point at the full length lets the resampling interpolate across the
    // closing gap.
    dense.push_back(dense.front());
    denseDistance.push_back(length);

    const float wanted = layout.sampleSpacing > 0.1f ? layout.sampleSpacing : 2.f;
    // Rounding to a whole count makes the gap from the last sample to the first equal to the
    // others. A length of 101 at spacing 2 gives 51 samples about 1.98 apart.
    const int n = std::max(16, static_cast<int>(std::lround(length / wanted)));
    const float ds = length / static_cast<float>(n);
    line.length_ = length;
    line.spacing_ = ds;
    line.nodeDistances_ = nodeDistance;
    line.samples_.resize(n);
    std::vector<float> bankMagnitude(n);
    // j carries over between samples because d only grows, so the dense list is walked once.
    size_t j = 0;
    for (int k = 0; k < n; ++k) {
        const float d = ds * static_cast<float>(k);
        while (j + 2 < denseDistance.size() && denseDistance[j + 1] < d) ++j;
        const float span = denseDistance[j + 1] - denseDistance[j];
        const float f = span > 0 ? std::clamp((d - denseDistance[j]) / span, 0.f, 1.f) : 0.f;
        CentrelineSample& s = line.samples_[k];
        s.position = dense[j].position + (dense[j + 1].position - dense[j].position) * f;
        s.width = dense[j].width + (dense[j + 1].width - dense[j].width) * f;
        s.distance = d;
        bankMagnitude[k] = dense[j].bankingMagnitude +
                           (dense[j + 1].bankingMagnitude - dense[j].bankingMagnitude) * f;
    }

    std::vector<float> heading(n);
    for (int k = 0; k < n; ++k) {
        const Vector3 t = line.samples_[(k + 1) % n].position - line.samples_[(k - 1 + n) % n].position;
        line.samples_[k].tangent = engine::Vec::Normalized(t);
        // Zero along +z and growing towards +x, so a positive change of heading bends towards
        // `right`.
        heading[k] = std::atan2(t.x, t.z);
    }
    std::vector<float> curvature(n);
    for (int k = 0; k < n; ++k) {
        // Headings jump at half a turn: from 3.1 to -3.1 the raw difference is -6.2, which the
        // loops below bring to about 0.08.
        float turn = heading[(k + 1) % n] - heading[(k - 1 + n) % n];
        while (turn > engine::Mathf::PI) turn -= 2 * engine::Mathf::PI;
        while (turn < -engine::Mathf::PI) turn += 2 * engine::Mathf::PI;
        curvature[k] = turn / (2 * ds);
    }
    curvature = SmoothLoop(curvature, 2);
    // Banking follows the corner over a longer stretch so that it does not flicker on the
    // small wobbles of a straight, and fades out where the road stops turning.
    const std::vector<float> bendiness = SmoothLoop(curvature, std::max(2, static_cast<int>(16.f / ds)));
    for (int k = 0; k < n; ++k) {
        CentrelineSample& s = line.samples_[k];
        s.curvature = curvature[k];
        // The turn gives the banking its sign and strength. A smoothed curvature of 0.002 yields
        // 0.3 of the node's banking; from 1/150 upwards it is applied in full.
        s.banking = bankMagnitude[k] * std::clamp(bendiness[k] * 150.f, -1.f, 1.f);
        s.right = engine::Vec::Normalized(Vector3(s.tangent.z, 0, -s.tangent.x));
        const float b = s.banking * engine::Mathf::Deg2Rad;
        // Positive banking lowers the right-hand edge, which is the inside of a right-hand bend.
        Vector3 across = s.right * std::cos(b) + Vector3(0, -std::sin(b), 0);
        // On a slope the tilted vector leans along the road; removing that part keeps the axes
        // perpendicular, so a sideways offset does not slide forwards.
        across -= s.tangent * glm::dot(across, s.tangent);
        s.across = engine::Vec::Normalized(across);
        s.up = engine::Vec::Normalized(glm::cross(s.tangent, s.across));
    }
    return line;
}

float Centreline::Wrap(float distance) const {
    if (length_ <= 0) return 0;
    // Most distances asked for already lie on the lap, where fmod would hand them back as is.
    if (distance >= 0 && distance < length_) return distance;
    float d = std::fmod(distance, length_);
    if (d < 0) d += length_;
    // A tiny negative remainder plus the length can round to the length itself, which must count
    // as 0.
    return d >= length_ ? 0 : d;
}

int Centreline::IndexAt(float distance) const {
    if (samples_.empty()) return 0;
    const int n = static_cast<int>(samples_.size());
    // Rounding near the end of the lap can give n, which the modulo takes back to sample 0.
    return static_cast<int>(std::lround(Wrap(distance) / spacing_)) % n;
}

const CentrelineSample& Centreline::Sample(int index) const {
    const int n = static_cast<int>(samples_.size());
    if (index >= 0 && index < n) return samples_[static_cast<std::size_t>(index)];
    return samples_[((index % n) + n) % n];
}

CentrelineSample Centreline::At(float distance) const {
    if (samples_.empty()) return {};
    const float d = Wrap(distance);
    const int k = static_cast<int>(std::floor(d / spacing_));
    const float f = std::clamp(d / spacing_ - static_cast<float>(k), 0.f, 1.f);
    const CentrelineSample& a = Sample(k);
    const CentrelineSample& b = Sample(k + 1);
    CentrelineSample s = a;
    // Set directly instead of blended: between the last sample and the first, the stored distances
    // fall back to 0.
    s.distance = d;
    s.position = a.position + (b.position - a.position) * f;
    // A blend of two unit vectors is shorter than one, hence the normalising here and for the
    // other axes.
    s.tangent = engine::Vec::Normalized(a.tangent + (b.tangent - a.tangent) * f);
    s.right = engine::Vec::Normalized(a.right + (b.right - a.right) * f);
    s.across = engine::Vec::Normalized(a.across + (b.across - a.across) * f);
    s.up = engine::Vec::Normalized(a.up + (b.up - a.up) * f);
    s.curvature = a.curvature + (b.curvature - a.curvature) * f;
    s.banking = a.banking + (b.banking - a.banking) * f;
    s.width = a.width + (b.width - a.width) * f;
    return s;
}

Vector3 Centreline::Offset(const CentrelineSample& s, float lateral, float lift) {
    return s.position + s.across * lateral + s.up * lift;
}

float Centreline::Separation(float a, float b) const {
    const float d = std::abs(Wrap(a) - Wrap(b));
    // The shorter way round: on a lap of 100, 95 and 10 are 15 apart, not 85.
    return std::min(d, length_ - d);
}

} // namespace Tolvex::Tracks
