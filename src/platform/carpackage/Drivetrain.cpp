/*
 * Stateless arithmetic linking road speed, wheel spin, gear ratios and engine rpm.
 */
#include "platform/carpackage/Drivetrain.h"

#include <algorithm>
#include <cmath>

namespace engine {

float TorqueCurveAt(const std::vector<Vector2>& curve, float rpmFraction) {
    if (curve.empty()) return 1;
    if (rpmFraction <= curve.front().x) return curve.front().y;
    for (std::size_t i = 1; i < curve.size(); ++i) {
        const Vector2 a = curve[i - 1], b = curve[i];
        // Earlier points are ruled out, so rpmFraction lies between a.x and b.x. From (0, 0.4) to
        // (0.5, 1), 0.25 gives 0.7.
        if (rpmFraction <= b.x) return b.x > a.x ? a.y + (b.y - a.y) * (rpmFraction - a.x) / (b.x - a.x) : b.y;
    }
    return curve.back().y;
}

float FinalDriveFor(float maxspeedKmh, float topGearRatio, float maxRPM, float wheelRadius, float headroom) {
    // The lower limits keep the divisors above zero. 180 km/h with headroom 1.2 is 60 m/s; on 0.3
    // m wheels that is 200 rad/s, so 6000 rpm (628 rad/s) and a top gear of 1 give about 3.14.
    const float v = std::max(maxspeedKmh, 1.0f) / 3.6f * std::max(headroom, 1.0f);
    const float wheelOmega = v / std::max(wheelRadius, 0.01f);
    const float engineOmega = std::max(maxRPM, 100.0f) * 2 * Mathf::PI / 60.0f;
    return engineOmega / (wheelOmega * std::max(topGearRatio, 0.01f));
}

int NextGear(int gear, int gearCount, float rpm, float upRPM, float downRPM) {
    gear = std::clamp(gear, 1, std::max(gearCount, 1));
    if (rpm > upRPM && gear < gearCount) return gear + 1;
    if (rpm < downRPM && gear > 1) return gear - 1;
    return gear;
}

float WheelRPM(float wheelOmega, float ratio) { return std::fabs(wheelOmega * ratio) * 60.0f / (2 * Mathf::PI); }

} // namespace engine
