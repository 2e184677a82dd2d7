#include "app/GameTypes.h"

#include "career/CareerRegistration.h"
#include "platform/carpackage/CarPackageRegistration.h"
#include "presentation/PresentationRegistration.h"
#include "race/RaceRegistration.h"

namespace tolvex::app {

void RegisterGameTypes() {
    engine::RegisterCarPackageTypes(); // the physics and car package components the car templates use
    RegisterCareerTypes();
    RegisterRaceTypes();
    RegisterPresentationTypes();
}

} // namespace tolvex::app
