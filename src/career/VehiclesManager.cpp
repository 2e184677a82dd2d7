/*
 * Awaking publishes this catalogue as the shared instance; the last one to awake wins.
 */
#include "career/VehiclesManager.h"

namespace Manager {

void VehiclesManager::Awake() { instance = this; }

} // namespace Manager
