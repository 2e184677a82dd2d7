#include "app/GameTypes.h"

#include "career/CareerRegistration.h"
#include "platform/audio/AudioRegistration.h"
#include "platform/input/InputRegistration.h"
#include "race/RaceRegistration.h"

namespace tolvex::app {

void RegisterGameTypes() {
    engine::RegisterInputTypes();
    engine::RegisterAudioTypes();
    RegisterCareerTypes();
    RegisterRaceTypes();
}

} // namespace tolvex::app
