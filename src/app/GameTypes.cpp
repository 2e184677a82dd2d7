#include "app/GameTypes.h"

#include "career/CareerRegistration.h"
#include "presentation/PresentationRegistration.h"
#include "race/RaceRegistration.h"
#include "tracks/TrackRegistration.h"

namespace tolvex::app {

void RegisterGameTypes() {
    RegisterCareerTypes();
    RegisterRaceTypes();
    RegisterPresentationTypes();
    RegisterTrackTypes();
}

} // namespace tolvex::app
