#include "vehicles/VehiclesRegistration.h"

#include "platform/core/Registry.h"
#include "vehicles/OpponentControl.h"

void RegisterVehicleTypes() {
    using engine::Registry;
    using Tolvex::OpponentControl;

    engine::EnumNames::Declare(typeid(Tolvex::AiState), {"FollowingPath", "Overtaking"});
    // Only the tuning is scene data; the driving state starts afresh in every copied car.
    Registry::Get()
        .Component<OpponentControl>("Tolvex.OpponentControl")
        .Field("difficulty", &OpponentControl::difficulty)
        .Field("accelerationSensitivity", &OpponentControl::accelerationSensitivity)
        .Field("accelerationWander", &OpponentControl::accelerationWander)
        .Field("brakeSensitivity", &OpponentControl::brakeSensitivity)
        .Field("steerSensitivity", &OpponentControl::steerSensitivity)
        .Field("avoidanceSensitivity", &OpponentControl::avoidanceSensitivity)
        .Field("maxWanderDistance", &OpponentControl::maxWanderDistance)
        .Field("wanderRate", &OpponentControl::wanderRate)
        .Field("cautionSpeed", &OpponentControl::cautionSpeed)
        .Field("overtakeStrength", &OpponentControl::overtakeStrength)
        .Field("nitroProbability", &OpponentControl::nitroProbability)
        .Field("cautionAngle", &OpponentControl::cautionAngle)
        .Field("cautionAmount", &OpponentControl::cautionAmount)
        .Field("maxOvertakeTime", &OpponentControl::maxOvertakeTime)
        .Field("randomBehaviour", &OpponentControl::randomBehaviour)
        .Field("forwardDistance", &OpponentControl::forwardDistance)
        .Field("forwardLateralDistance", &OpponentControl::forwardLateralDistance)
        .Field("sidewayDistance", &OpponentControl::sidewayDistance)
        .Field("angleDistance", &OpponentControl::angleDistance)
        .Field("sensorHeight", &OpponentControl::sensorHeight)
        .Field("respawnTime", &OpponentControl::respawnTime);
}
