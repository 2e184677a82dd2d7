#include "app/GameTypes.h"

#include "career/CareerRegistration.h"
#include "presentation/PresentationRegistration.h"
#include "race/RaceRegistration.h"
#include "vehicles/VehiclesRegistration.h"

namespace tolvex::app {

void RegisterGameTypes() {
    RegisterCareerTypes();
    RegisterRaceTypes();
    RegisterPresentationTypes();
    RegisterVehicleTypes();
}

} // namespace tolvex::app
