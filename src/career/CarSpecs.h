#pragma once
// One car of the catalogue. Only the stats and upgrade prices are mirrored in the profile; the
// limits and the price always come from the scene.
#include <string>

namespace Manager {

struct CarSpecs {
    using IsRecord = void;

    std::string carName;
    int fuelCapacity = 3;
    int carSpeed = 0;
    int carNos = 0;
    int carEngine = 0;
    int carGrip = 0;
    int carPrice = 0;
    int upgradeSpeedPrice = 0;
    int upgradeNosPrice = 0;
    int upgradeEnginePrice = 0;
    int upgradeGripPrice = 0;
    int maxSpeed = 0;
    int maxNos = 0;
    int maxEnginePower = 0;
    int maxGrip = 0;
};

} // namespace Manager
