/*
 * Passes on the car package's unit name, read at each call.
 */
#include "race/SpeedUnit.h"

#include "platform/carpackage/CarSettings.h"

namespace Tolvex {
const char* PackageSpeedUnitName() { return engine::CarSettings::Instance().unitName(); }
} // namespace Tolvex
