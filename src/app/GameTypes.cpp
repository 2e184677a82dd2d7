#include "app/GameTypes.h"

#include "career/CareerRegistration.h"
#include "race/RaceRegistration.h"

namespace tolvex::app {

void RegisterGameTypes() {
    RegisterCareerTypes();
    RegisterRaceTypes();
}

} // namespace tolvex::app
