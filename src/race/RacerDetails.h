/*
 * Holds two names for a racer as a plain registry record.
 */
#pragma once
#include <string>

namespace Tolvex {

struct RacerDetails {
    using IsRecord = void;

    std::string racerName;
    std::string vehicleName;
};

} // namespace Tolvex
