#pragma once
namespace Tolvex {
// Name of the speed unit the car package is set to: "KMH" or "MPH".
const char* PackageSpeedUnitName();
} // namespace Tolvex
