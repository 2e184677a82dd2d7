#pragma once
// The engine and gearbox arithmetic of the package's cars, apart from any scene.
#include <vector>

#include "platform/core/Mathf.h"

namespace engine {

// Torque fraction (0..1 of the maximum) at an engine speed given as a fraction of the maximum
// rpm, read off a curve of (rpm fraction, torque fraction) points in rising rpm order; flat
// beyond the ends. An empty curve is flat at 1.
float TorqueCurveAt(const std::vector<Vector2>& curve, float rpmFraction);

// The final drive ratio that puts `maxspeedKmh` x `headroom` at the engine's maximum rpm in the
// top gear, so that the speed governor, not the rev limiter, sets the top speed.
float FinalDriveFor(float maxspeedKmh, float topGearRatio, float maxRPM, float wheelRadius, float headroom);

// Automatic gear choice: one gear up above `upRPM` (not past the last), one down below
// `downRPM` (not below the first). Gears count from 1.
int NextGear(int gear, int gearCount, float rpm, float upRPM, float downRPM);

// Rpm of the engine turned by wheels spinning at `wheelOmega` rad/s through `ratio`.
float WheelRPM(float wheelOmega, float ratio);

} // namespace engine
