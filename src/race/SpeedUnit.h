#pragma once
namespace Tolvex {
// Name of the speed unit the car package is set to ("KMH" or "MPH"). The package's settings
// decide it once they exist; until then every race reads in km/h.
const char* PackageSpeedUnitName();
} // namespace Tolvex
