/*
 * Turns a built track model into a picture and into one row of a Markdown table. PlotTrack fits
 * the circuit's barriers into the upper part of a canvas and fixes a View, which the later steps
 * use to take world points to pixels. It then paints in layers from the ground up, so the order of
 * its blocks decides what stays visible. The legend and the lap profile come last, in a band below
 * the map. TableHeader and TableRow work apart from the drawing, but their columns must match.
 */
#include "TrackPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace trackplot {

using namespace Tolvex::Tracks;
using engine::Vector3;

namespace {

// The gain makes darker or lighter shades of one theme colour. Nothing is clamped here, so a gain
// above 1 can push a channel past 1.
Rgb FromColor(const engine::Color& c, float gain = 1) { return {c.x * gain, c.y * gain, c.z * gain}; }

// The map, the legend and the profile share these colours, so a change here keeps the key in step
// with the marks. The profile also uses kRespawn for its speed curve, which its caption calls
// orange.
const Rgb kAsphalt{0.22f, 0.22f, 0.24f};
const Rgb kWhite{0.97f, 0.97f, 0.97f};
const Rgb kBlack{0.05f, 0.05f, 0.05f};
const Rgb kKerbRed{0.85f, 0.12f, 0.1f};
const Rgb kBarrier{0.92f, 0.9f, 0.82f};
const Rgb kRoute{1.f, 0.85f, 0.1f};
const Rgb kBrake{0.95f, 0.1f, 0.1f};
const Rgb kNitro{0.15f, 0.45f, 1.f};
const Rgb kPickup{0.2f, 0.95f, 0.3f};
const Rgb kTimeCheck{0.1f, 0.9f, 0.95f};
const Rgb kSpeedTrap{0.95f, 0.2f, 0.9f};
const Rgb kRespawn{1.f, 0.55f, 0.1f};
const Rgb kCamera{0.65f, 0.35f, 1.f};

// Maps world x to the right and world z up the image, dropping height. Image y grows downwards,
// hence maxZ - z. With minX -100, maxZ 300, scale 0.5 and offset (10, 70), the point x 100, z 100
// lands on pixel (110, 170).
struct View {
    float minX, maxZ, scale;
    glm::vec2 offset;
    glm::vec2 operator()(const Vector3& p) const { return offset + glm::vec2(p.x - minX, maxZ - p.z) * scale; }
};

// The format must hold exactly one conversion for a double, so callers pass counts through "%.0f"
// too. Results longer than 63 characters are cut.
std::string Format(const char* fmt, double a) {
    char text[64];
    std::snprintf(text, sizeof text, fmt, a);
    return text;
}

// A bar across the road at a trigger box, the full width of the box.
void Gate(Canvas& c, const View& v, const TriggerBox& box, float thickness, Rgb colour) {
    // The box's local x axis is its width. Rotating it into the world and going half the width
    // each way gives the two ends of the bar.
    const Vector3 across = box.pose.rotation * Vector3(1, 0, 0);
    const Vector3 half = across * (0.5f * box.size.x);
    c.Line(v(box.pose.position - half), v(box.pose.position + half), thickness, colour);
}

// Draws elevation and reference speed over the same distance axis, each with its own vertical
// scale. The speed list is read with the sample index, so it needs an entry for each centreline
// sample.
void Profile(Canvas& c, const TrackModel& m, glm::vec2 min, glm::vec2 max) {
    c.Rect(min, max, {0.1f, 0.1f, 0.12f});
    const auto& s = m.centreline.samples();
    const auto& speed = m.analysis.speed;
    float lo = 1e9f, hi = -1e9f;
    for (const auto& x : s) { lo = std::min(lo, x.position.y); hi = std::max(hi, x.position.y); }
    // At least 10 m of height is shown, which avoids dividing by zero on a flat lap and keeps
    // small bumps small. Heights from 4 to 6 m give mid 5 and span 10, so the curve stays between
    // 40% and 60% of the plot.
    const float span = std::max(10.f, hi - lo);
    const float mid = 0.5f * (lo + hi);
    const glm::vec2 pad(50, 24);
    const glm::vec2 a = min + pad, b = max - glm::vec2(16, 14);
    auto px = [&](float d) { return a.x + (b.x - a.x) * d / m.LapLength(); };
    auto py = [&](float y) { return b.y - (b.y - a.y) * ((y - (mid - 0.5f * span)) / span); };
    // Full height is 65 m/s, which is the 234 km/h written in the caption below; change both
    // together.
    auto pv = [&](float v) { return b.y - (b.y - a.y) * (v / 65.f); };
    for (const BrakeZoneMark& z : m.placements.brakeZones) {
        float end = z.end;
        const float lap = m.LapLength();
        for (float start = z.start; start < end; start += lap) {
            c.Rect({px(std::max(0.f, start)), a.y}, {px(std::min(lap, end)), b.y}, kBrake, 0.25f);
            end -= lap;
            if (end <= 0) break;
        }
    }
    // Starts at 1 because each step joins a sample to the one before. Speed goes first so that the
    // thicker elevation line stays on top where they cross.
    for (size_t k = 1; k < s.size(); ++k) {
        c.Line({px(s[k - 1].distance), pv(speed[k - 1])}, {px(s[k].distance), pv(speed[k])}, 1.5f, kRespawn);
        c.Line({px(s[k - 1].distance), py(s[k - 1].position.y)}, {px(s[k].distance), py(s[k].position.y)}, 2.5f, kWhite);
    }
    c.Text(min + glm::vec2(8, 6), "LAP PROFILE: elevation (white, " + Format("%.0f", span) + " m full height), reference speed (orange, 0-234 km/h), brake zones (red)", 1.6f, kWhite);
    c.Text({a.x - 44, b.y - 12}, "0 m", 1.5f, kWhite);
    c.Text({b.x - 60, b.y + 2}, Format("%.0f m", m.LapLength()), 1.5f, kWhite);
}

void Legend(Canvas& c, glm::vec2 at) {
    struct Item { Rgb colour; const char* label; };
    const Item items[] = {{kRoute, "race route + nodes"}, {kTimeCheck, "time checkpoint"}, {kSpeedTrap, "speed trap"},
                          {kBrake, "brake zone (km/h)"}, {kNitro, "nitro zone"}, {kPickup, "nitro pickup"},
                          {kRespawn, "respawn point"}, {kCamera, "camera spot"}, {kWhite, "grid slot"}};
    float x = at.x, y = at.y;
    for (const Item& i : items) {
        // The 30 px are the 14 px swatch, a 6 px gap and 10 px of space after the label.
        const float width = 30 + c.TextWidth(i.label, 1.6f);
        // Wraps before drawing, so an entry is not split over two rows. PlotTrack leaves 42 px
        // between the legend's top and the profile, enough for two rows; a third would be partly
        // covered by the profile panel, which is painted later.
        if (x + width > static_cast<float>(c.width())) { x = at.x; y += 18; }
        c.Rect({x, y}, {x + 14, y + 14}, i.colour);
        c.Text({x + 20, y + 1}, i.label, 1.6f, kWhite);
        x += width;
    }
}

} // namespace

// These eleven columns must keep the order and number of the fields in TableRow. There is no
// newline at the end; the caller adds it.
std::string TableHeader() {
    return "| scene | circuit | lap | corners | hairpins | chicanes | sweepers | longest straight | elevation | banking | ground |\n"
           "|---|---|---|---|---|---|---|---|---|---|---|";
}

std::string TableRow(const TrackModel& m) {
    // Stays 0 when the analysis found no straights, and the row then shows 0 m.
    float longest = 0;
    for (const Straight& s : m.analysis.straights) longest = std::max(longest, s.Length());
    char row[512];
    // A row that does not fit the buffer is cut, which would lose the closing bar, so long names
    // and titles count against its 512 bytes.
    std::snprintf(row, sizeof row, "| %s | %s | %.0f m | %zu | %d | %d | %d | %.0f m | %.1f m | %.0f° | %s |",
                  m.layout.name.c_str(), m.layout.title.c_str(), static_cast<double>(m.LapLength()), m.analysis.corners.size(),
                  m.analysis.HairpinCount(), m.analysis.ChicaneCount(), m.analysis.SweeperCount(),
                  static_cast<double>(longest), static_cast<double>(m.ElevationRange()), static_cast<double>(m.MaxBanking()),
                  m.layout.ground == GroundKind::HeightField ? "height field" : "flat");
    return row;
}

// The image is size pixels wide and size + 280 high, with the band for legend and profile under a
// square map. The barrier, edge and centreline lists are read with one shared index and must be
// equally long.
Canvas PlotTrack(const TrackModel& m, int size) {
    const int mapHeight = size;
    const int bandHeight = 280;
    const TrackTheme& theme = m.layout.theme;
    Canvas c(size, mapHeight + bandHeight, FromColor(theme.ground, 0.8f));

    // Only the barriers set the frame, so props or cameras more than the margin outside them can
    // fall off the map. At least one barrier point is needed, or the start values remain and the
    // scale means nothing.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const auto& list : {m.surfaces.leftBarrier, m.surfaces.rightBarrier}) {
        for (const Vector3& p : list) {
            minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z); maxZ = std::max(maxZ, p.z);
        }
    }
    const float margin = 40;
    minX -= margin; maxX += margin; minZ -= margin; maxZ += margin;
    const float top = 70;
    // Pixels per metre, taken from the tighter direction so that shapes are not stretched. For
    // size 1400 and an area 700 m wide and 950 m deep, the choices are 2 and 1330 / 950 = 1.4.
    // Using 1.4, the map is 980 px wide and gets 210 px on each side.
    const float scale = std::min(static_cast<float>(size) / (maxX - minX), (static_cast<float>(mapHeight) - top) / (maxZ - minZ));
    View v{minX, maxZ, scale, {0.5f * (static_cast<float>(size) - (maxX - minX) * scale), top}};

    // Land: shaded by height with a contour every 5 m where the ground rolls.
    if (m.ground.kind == GroundKind::HeightField) {
        for (int y = static_cast<int>(top); y < mapHeight; ++y) {
            for (int x = 0; x < size; ++x) {
                // Inverts View for the centre of the pixel; a change to View's mapping must be
                // repeated here.
                const float wx = minX + (static_cast<float>(x) + 0.5f - v.offset.x) / scale;
                const float wz = maxZ - (static_cast<float>(y) + 0.5f - v.offset.y) / scale;
                // The ground's bounds are two-dimensional, so their y is world z.
                if (wx < m.ground.min.x || wx > m.ground.max.x || wz < m.ground.min.y || wz > m.ground.max.y) {
                    c.Blend(x, y, FromColor(theme.ground, 0.35f), 1); // beyond the land the scene has
                    continue;
                }
                const float h = m.ground.HeightAt(wx, wz);
                const float hx = m.ground.HeightAt(wx + 1 / scale, wz);
                const float hz = m.ground.HeightAt(wx, wz + 1 / scale);
                // A pixel is on a contour when its neighbour one pixel east or north falls in
                // another 5 m band: 9.8 m is band 1 and 10.1 m is band 2. Comparing at pixel
                // distance keeps the lines thin at any scale.
                const bool contour = std::floor(h / 5.f) != std::floor(hx / 5.f) || std::floor(h / 5.f) != std::floor(hz / 5.f);
                // Light runs from 0.8 at or below the flat height to 1.2 from 24 m above it.
                const float light = 0.8f + std::clamp((h - m.ground.flatHeight) / 60.f, 0.f, 0.4f);
                c.Blend(x, y, FromColor(theme.ground, contour ? light * 0.7f : light), 1);
            }
        }
    }
    for (const PropSpot& p : m.placements.props) c.Disc(v(p.position), std::max(1.f, 1.6f * p.scale * scale), FromColor(theme.ground, 0.6f), 0.8f);

    const auto& s = m.centreline.samples();
    const auto& sf = m.surfaces;
    const size_t n = s.size();
    const Rgb verge = FromColor(theme.ground, 1.15f);
    for (size_t k = 0; k < n; ++k) {
        // The last sample joins back to the first, which closes the loop.
        const size_t j = (k + 1) % n;
        c.Quad(v(sf.leftBarrier[k]), v(sf.leftBarrier[j]), v(sf.leftEdge[j]), v(sf.leftEdge[k]), verge);
        c.Quad(v(sf.rightEdge[k]), v(sf.rightEdge[j]), v(sf.rightBarrier[j]), v(sf.rightBarrier[k]), verge);
    }
    // Asphalt has its own pass after the whole verge. In a single loop, the verge of a later
    // stretch could paint over road already drawn where the circuit passes close to itself.
    for (size_t k = 0; k < n; ++k) {
        const size_t j = (k + 1) % n;
        c.Quad(v(sf.leftEdge[k]), v(sf.leftEdge[j]), v(sf.rightEdge[j]), v(sf.rightEdge[k]), kAsphalt);
    }
    for (const KerbRun& run : sf.kerbRuns) {
        const float sign = run.side == Side::Right ? 1.f : -1.f;
        int block = 0;
        // Blocks are 2 m long and start with red. The last keeps its full length, so a run from 10
        // to 15 m gets red, white and red blocks, ending at 16 m.
        for (float d = run.start; d < run.end; d += 2.f, ++block) {
            const CentrelineSample a = m.centreline.At(d), b = m.centreline.At(d + 2.f);
            const float ea = 0.5f * a.width, eb = 0.5f * b.width;
            c.Quad(v(Centreline::Offset(a, sign * ea)), v(Centreline::Offset(b, sign * eb)),
                   v(Centreline::Offset(b, sign * (eb + kKerbWidth))), v(Centreline::Offset(a, sign * (ea + kKerbWidth))),
                   block % 2 ? kWhite : kKerbRed);
        }
    }
    // On pale ground the light barrier colour would hardly show, so a dark grey replaces it.
    // Ground of (0.9, 0.9, 0.95) gives about 0.91 and takes the dark one.
    const float brightness = 0.3f * theme.ground.x + 0.6f * theme.ground.y + 0.1f * theme.ground.z;
    const Rgb barrier = brightness > 0.7f ? Rgb{0.3f, 0.32f, 0.36f} : kBarrier;
    for (const BarrierBox& b : sf.barriers) {
        // A barrier box is long in its local z and thin in x. The minimum line width keeps it
        // visible on large circuits.
        const Vector3 along = b.rotation * Vector3(0, 0, 0.5f * b.size.z);
        c.Line(v(b.centre - along), v(b.centre + along), std::max(1.5f, b.size.x * scale), barrier);
    }

    const TrackPlacements& p = m.placements;
    const float roadPx = m.layout.roadWidth * scale;
    for (const BrakeZoneMark& z : p.brakeZones) {
        for (float d = z.start; d < z.end; d += 2.f) {
            // Follows the road in 2 m pieces, with the last one cut at the zone's end. At 70% of
            // the road width, asphalt still shows on both sides.
            c.Line(v(m.centreline.At(d).position), v(m.centreline.At(std::min(d + 2.f, z.end)).position), 0.7f * roadPx, kBrake, 0.35f);
        }
        const CentrelineSample end = m.centreline.At(z.end);
        const float side = end.curvature > 0 ? -1.f : 1.f; // label on the outside of the corner
        const glm::vec2 at = v(end.position + end.right * side * (m.layout.roadWidth + m.layout.runoff + 10.f));
        const std::string label = Format("%.0f", z.targetSpeed);
        // Text is anchored at its top left, so half its width and about half its height are taken
        // off to centre it.
        c.Text(at - glm::vec2(0.5f * c.TextWidth(label, 1.8f), 6), label, 1.8f, kBrake);
    }
    for (const TriggerBox& z : p.nitroZones) Gate(c, v, z, std::max(3.f, 4 * scale), kNitro);
    for (const TriggerBox& r : p.respawnPoints) {
        const Vector3 across = r.pose.rotation * Vector3(1, 0, 0);
        // Respawn points get a 4 m tick from one edge of the box instead of a full bar, which sets
        // them apart from the gates.
        const Vector3 edge = r.pose.position - across * (0.5f * r.size.x);
        c.Line(v(edge), v(edge + across * 4.f), 2.5f, kRespawn);
    }
    for (const CheckpointMark& cp : p.checkpoints)
        Gate(c, v, cp.box, std::max(2.5f, 3 * scale), cp.kind == CheckpointKind::Speedtrap ? kSpeedTrap : kTimeCheck);

    // The race's own spline through its route nodes.
    const auto& nodes = p.routeNodes;
    const size_t count = nodes.size();
    for (size_t i = 0; i < count; ++i) {
        // Adding count before subtracting 1 keeps the unsigned index from wrapping below zero at
        // the first node. The other indices wrap too, so the route closes on itself.
        const Vector3& p0 = nodes[(i + count - 1) % count].position;
        const Vector3& p1 = nodes[i].position;
        const Vector3& p2 = nodes[(i + 1) % count].position;
        const Vector3& p3 = nodes[(i + 2) % count].position;
        Vector3 prev = p1;
        for (int t = 1; t <= 8; ++t) {
            const float f = static_cast<float>(t) / 8.f;
            // A uniform Catmull-Rom curve: it is p1 at f = 0 and p2 at f = 1, while p0 and p3 only
            // shape the tangents. For 0, 0, 10, 10 along one axis, f = 0.5 gives 5.
            const Vector3 q = 0.5f * (2.f * p1 + (p2 - p0) * f + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * (f * f) +
                                      (3.f * p1 - p0 - 3.f * p2 + p3) * (f * f * f));
            c.Line(v(prev), v(q), 1.2f, kRoute, 0.9f);
            prev = q;
        }
    }
    for (const Pose& node : nodes) c.Disc(v(node.position), 2.2f, kRoute);
    // The first pickup is one spacing along, not at index 0, and none is drawn past index 100. The
    // spacing must not be zero, or the loop would not end.
    for (size_t i = kNitroPickupSpacing; i < p.nitroRoute.size() && i <= 100; i += kNitroPickupSpacing)
        c.Disc(v(p.nitroRoute[i].position), std::max(3.5f, 1.5f * scale), kPickup);

    // Start/finish: a chequered band across the road, then an arrow for the race direction.
    {
        const CentrelineSample line = m.centreline.At(0);
        const float half = 0.5f * line.width;
        const int squares = 8;
        for (int i = 0; i < squares; ++i) {
            for (int row = 0; row < 2; ++row) {
                const float l0 = -half + line.width * static_cast<float>(i) / squares;
                const float l1 = -half + line.width * static_cast<float>(i + 1) / squares;
                // The two rows cover 1.5 m before and 1.5 m after the line. On a 12 m road each
                // square is 1.5 m wide, the first from -6 to -4.5.
                const float d0 = static_cast<float>(row) * 1.5f - 1.5f, d1 = d0 + 1.5f;
                const Vector3 a = line.position + line.right * l0 + line.tangent * d0;
                const Vector3 b = line.position + line.right * l1 + line.tangent * d0;
                const Vector3 cc = line.position + line.right * l1 + line.tangent * d1;
                const Vector3 d = line.position + line.right * l0 + line.tangent * d1;
                c.Quad(v(a), v(b), v(cc), v(d), (i + row) % 2 ? kBlack : kWhite);
            }
        }
        const CentrelineSample tip = m.centreline.At(45.f), tail = m.centreline.At(15.f);
        // Measured from the centreline, this sets the arrow 14 m beyond the road edge and runoff,
        // on the right.
        const float off = half + m.layout.runoff + 14.f;
        const Vector3 t0 = tail.position + tail.right * off, t1 = tip.position + tip.right * off;
        c.Line(v(t0), v(t1), 3, kWhite);
        c.Line(v(t1), v(t1 - tip.tangent * 8.f + tip.right * 5.f), 3, kWhite);
        c.Line(v(t1), v(t1 - tip.tangent * 8.f - tip.right * 5.f), 3, kWhite);
    }
    for (const Pose& slot : p.gridSlots) {
        // Half extents of a 4.4 by 1.8 m slot. The corners below go round in order, since a
        // crossed order would fold the quad.
        const Vector3 f = slot.rotation * Vector3(0, 0, 2.2f), r = slot.rotation * Vector3(0.9f, 0, 0);
        c.Quad(v(slot.position - f - r), v(slot.position + f - r), v(slot.position + f + r), v(slot.position - f + r), kWhite);
    }
    for (const Pose& cam : p.cameraSpots) {
        const Vector3 look = cam.rotation * Vector3(0, 0, 12.f);
        // Only the horizontal part of the view direction is drawn, so a tilted camera gets a
        // shorter line: 6 m instead of 12 at 60 degrees.
        c.Line(v(cam.position), v(cam.position + Vector3(look.x, 0, look.z)), 2, kCamera);
        c.Disc(v(cam.position), 4, kCamera);
    }

    // Scale bar and titles.
    const float bar = 200.f;
    c.Line({20, static_cast<float>(mapHeight) - 20}, {20 + bar * scale, static_cast<float>(mapHeight) - 20}, 3, kWhite);
    c.Text({20, static_cast<float>(mapHeight) - 40}, "200 m", 1.8f, kWhite);
    // Painted after the map so that marks reaching into the top strip do not disturb the title. It
    // ends 8 px above the land.
    c.Rect({0, 0}, {static_cast<float>(size), top - 8}, {0.08f, 0.08f, 0.1f}, 0.85f);
    c.Text({16, 10}, m.layout.name + "  " + m.layout.title, 3.f, kWhite);
    const std::string facts = Format("lap %.0f m", m.LapLength()) + Format("   corners %.0f", static_cast<double>(m.analysis.corners.size())) +
                              Format("   hairpins %.0f", m.analysis.HairpinCount()) + Format("   chicanes %.0f", m.analysis.ChicaneCount()) +
                              Format("   elevation %.1f m", m.ElevationRange()) + Format("   banking %.0f deg", m.MaxBanking()) +
                              Format("   reference lap %.1f s", m.analysis.lapTime);
    c.Text({16, 42}, facts, 1.6f, kWhite);
    Legend(c, {16, static_cast<float>(mapHeight) + 8});
    Profile(c, m, {0, static_cast<float>(mapHeight) + 50}, {static_cast<float>(size), static_cast<float>(mapHeight + bandHeight)});
    return c;
}

} // namespace trackplot
