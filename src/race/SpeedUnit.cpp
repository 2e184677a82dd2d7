#include "race/SpeedUnit.h"

namespace Tolvex {
const char* PackageSpeedUnitName() { return "KMH"; }
} // namespace Tolvex
