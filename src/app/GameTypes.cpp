/*
 * Gathers the type registrations of the engine and the game into one call, which runs each
 * module's own function in a fixed sequence, engine modules first. It holds no state, and a new
 * module's types join it by adding that module's function to the list.
 */
#include "app/GameTypes.h"

#include "career/CareerRegistration.h"
#include "extras/ExtrasRegistration.h"
#include "platform/audio/AudioRegistration.h"
#include "platform/carpackage/CarPackageRegistration.h"
#include "platform/input/InputRegistration.h"
#include "platform/render/RenderRegistration.h"
#include "platform/ui/UiRegistration.h"
#include "presentation/PresentationRegistration.h"
#include "race/RaceRegistration.h"
#include "tracks/TrackRegistration.h"
#include "vehicles/VehiclesRegistration.h"

namespace tolvex::app {

void RegisterGameTypes() {
    engine::RegisterCarPackageTypes(); // physics too
    engine::RegisterRenderTypes();
    engine::RegisterInputTypes();
    engine::RegisterAudioTypes();
    engine::ui::RegisterUiTypes();
    RegisterCareerTypes();
    RegisterRaceTypes();
    RegisterPresentationTypes();
    RegisterVehicleTypes();
    RegisterExtrasTypes();
    RegisterTrackTypes();
}

} // namespace tolvex::app
