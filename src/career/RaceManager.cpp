/*
 * Awaking publishes this requirement table as the shared instance; the last one to awake wins.
 */
#include "career/RaceManager.h"

namespace Managers {

void RaceManager::Awake() { instance = this; }

} // namespace Managers
