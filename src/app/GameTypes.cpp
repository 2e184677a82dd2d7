#include "app/GameTypes.h"

#include "career/CareerRegistration.h"
#include "presentation/PresentationRegistration.h"
#include "race/RaceRegistration.h"

namespace tolvex::app {

void RegisterGameTypes() {
    RegisterCareerTypes();
    RegisterRaceTypes();
    RegisterPresentationTypes();
}

} // namespace tolvex::app
