/*
 * Turns the samples of a closed centre line into corners, straights, a speed profile and a lap
 * time. Runs of samples that meet a curvature test become corners or straights, and neighbouring
 * corners are then paired into chicanes. Speeds start from what grip allows at each sample and are
 * only ever lowered, first for braking, then for acceleration. The counts and the time between two
 * distances read these stored results, so the analysis has to be made first.
 */
#include "tracks/TrackAnalysis.h"

#include <algorithm>
#include <cmath>

namespace Tolvex::Tracks {

namespace {

// Both ends are inclusive, so a run holds last - first + 1 samples. Joining runs across the start
// line can make `first` negative, so an index is wrapped before it reads a sample.
struct Run {
    int first, last; // sample indices, `last` may pass the end of the loop
};

// Runs of consecutive samples (around the loop) that satisfy `inside`.
template <typename Pred>
std::vector<Run> RunsOf(int n, Pred inside) {
    std::vector<Run> runs;
    int startAt = -1;
    // The walk begins at a sample outside any run, so a run that crosses the start line comes out
    // whole instead of in two pieces.
    for (int k = 0; k < n; ++k) {
        if (!inside(k)) { startAt = k; break; }
    }
    if (startAt < 0) return {{0, n - 1}};
    int k = startAt;
    for (int visited = 0; visited < n;) {
        if (!inside(k % n)) { ++k; ++visited; continue; }
        const int first = k;
        while (visited < n && inside(k % n)) { ++k; ++visited; }
        runs.push_back({first, k - 1});
    }
    return runs;
}

} // namespace

TrackAnalysis TrackAnalysis::Of(const Centreline& line, const CarEnvelope& car) {
    TrackAnalysis a;
    const auto& s = line.samples();
    const int n = static_cast<int>(s.size());
    if (n == 0) return a;
    const float ds = line.spacing();

    // Corners: runs of one turning sense, merged across short gaps, and kept when they turn
    // the car by a noticeable angle.
    auto turning = [&](int k, float sign) { return s[k].curvature * sign > kCornerCurvature; };
    std::vector<Corner> corners;
    // Right and left are searched separately, so a left that follows straight on from a right
    // stays a corner of its own.
    for (float sign : {1.f, -1.f}) {
        auto runs = RunsOf(n, [&](int k) { return turning(k, sign); });
        std::vector<Run> merged;
        for (const Run& r : runs) {
            // With samples 2 m apart, a run ending at 100 and one starting at 107 are 14 m apart
            // and join; a start at 108 leaves 16 m and they stay separate.
            if (!merged.empty() && (r.first - merged.back().last) * ds < 15.f) merged.back().last = r.last;
            else merged.push_back(r);
        }
        // The same joining across the start line: of 1000 samples, runs 990 to 995 and 3 to 20
        // become -10 to 20.
        if (merged.size() > 1 && (merged.front().first + n - merged.back().last) * ds < 15.f) {
            merged.front().first = merged.back().first - n;
            merged.pop_back();
        }
        for (const Run& r : merged) {
            Corner c;
            float turn = 0, peak = 0;
            int apex = r.first;
            for (int k = r.first; k <= r.last; ++k) {
                const float kappa = s[((k % n) + n) % n].curvature;
                // Curvature times distance is an angle in radians; the sign is kept, so an
                // opposite kink inside a joined gap takes away from the turn.
                turn += kappa * ds;
                if (std::abs(kappa) > peak) { peak = std::abs(kappa); apex = k; }
            }
            c.turn = turn * engine::Mathf::Rad2Deg;
            if (std::abs(c.turn) < 15.f) continue;
            c.start = line.Wrap(static_cast<float>(r.first) * ds);
            c.end = line.Wrap(static_cast<float>(r.last) * ds);
            c.apex = line.Wrap(static_cast<float>(apex) * ds);
            // The peak can't be zero here, since a run holds samples above kCornerCurvature.
            c.minRadius = 1.f / peak;
            c.kind = (std::abs(c.turn) >= 130.f && c.minRadius < 40.f) ? CornerKind::Hairpin
                     : c.minRadius >= 90.f                              ? CornerKind::Sweeper
                                                                        : CornerKind::Bend;
            corners.push_back(c);
        }
    }
    // The corners were gathered by turning sense; pairing needs them in lap order.
    std::sort(corners.begin(), corners.end(), [](const Corner& x, const Corner& y) { return x.start < y.start; });
    for (size_t i = 0; i < corners.size(); ++i) {
        Corner& c = corners[i];
        Corner& next = corners[(i + 1) % corners.size()];
        if (&c == &next) break;
        const float gap = line.Wrap(next.start - c.end);
        const bool quick = std::abs(c.turn) < 110.f && std::abs(next.turn) < 110.f &&
                           c.minRadius < 90.f && next.minRadius < 90.f;
        // A corner already paired with the one before it doesn't open another pair, so in a
        // right-left-right the middle corner isn't used twice.
        if (quick && gap < 40.f && (c.turn > 0) != (next.turn > 0) && !c.chicane) {
            c.chicane = true;
            next.chicane = true;
        }
    }
    a.corners = corners;

    for (const Run& r : RunsOf(n, [&](int k) { return std::abs(s[k].curvature) < kStraightCurvature; })) {
        const float length = static_cast<float>(r.last - r.first + 1) * ds;
        // The end stays unwrapped, so a straight over the start line keeps a positive length.
        if (length >= 150.f) a.straights.push_back({static_cast<float>(r.first) * ds, static_cast<float>(r.last + 1) * ds});
    }

    // Speed: the grip limit of each sample (banking helps), then braking backwards and
    // accelerating forwards; going twice around lets the loop close on itself.
    std::vector<float> limit(n);
    for (int k = 0; k < n; ++k) {
        const float tanBank = std::tan(std::abs(s[k].banking) * engine::Mathf::Deg2Rad);
        const float mu = car.lateralGrip / 9.81f;
        // On the flat this is just lateralGrip: a 50 m radius allows sqrt(9.5 * 50), about 21.8
        // m/s; 10 degrees of banking raises it to about 26. The floor of 0.2 keeps the divisor
        // positive on steep banking.
        const float lateral = 9.81f * (mu + tanBank) / std::max(0.2f, 1 - mu * tanBank);
        const float kappa = std::abs(s[k].curvature);
        limit[k] = kappa > 1e-5f ? std::min(car.topSpeed, std::sqrt(lateral / kappa)) : car.topSpeed;
    }
    std::vector<float> v = limit;
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 2 * n - 1; k >= 0; --k) {
            const int i = k % n, next = (k + 1) % n;
            v[i] = std::min(v[i], std::sqrt(v[next] * v[next] + 2 * car.braking * ds));
        }
    }
    // This may follow the braking pass without undoing it: a speed is lowered only to a value
    // above that of the sample before, so no new braking is called for.
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < 2 * n; ++k) {
            const int i = k % n, prev = (k - 1 + n) % n;
            v[i] = std::min(v[i], std::sqrt(v[prev] * v[prev] + 2 * car.acceleration * ds));
        }
    }
    a.speed = v;
    a.grip = limit;
    for (int k = 0; k < n; ++k) a.lapTime += ds / std::max(1.f, 0.5f * (v[k] + v[(k + 1) % n]));
    return a;
}

int TrackAnalysis::HairpinCount() const {
    return static_cast<int>(std::count_if(corners.begin(), corners.end(),
                                          [](const Corner& c) { return c.kind == CornerKind::Hairpin; }));
}

int TrackAnalysis::ChicaneCount() const {
    return static_cast<int>(std::count_if(corners.begin(), corners.end(), [](const Corner& c) { return c.chicane; })) / 2;
}

int TrackAnalysis::SweeperCount() const {
    return static_cast<int>(std::count_if(corners.begin(), corners.end(),
                                          [](const Corner& c) { return c.kind == CornerKind::Sweeper; }));
}

// `line` must be the one analysed, as its indices read `speed`. When b lies behind a, the span
// runs on over the start line. The last step is cut to what remains: 5 m at 2 m spacing is timed
// as 2, 2 and 1.
float TrackAnalysis::TimeBetween(const Centreline& line, float a, float b) const {
    if (speed.empty()) return 0;
    const float span = line.Wrap(b - a);
    const float ds = line.spacing();
    float t = 0;
    for (float d = 0; d < span; d += ds) t += std::min(ds, span - d) / std::max(1.f, speed[line.IndexAt(a + d)]);
    return t;
}

} // namespace Tolvex::Tracks
