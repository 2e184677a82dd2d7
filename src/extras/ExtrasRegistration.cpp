/*
 * Ties NosGenerator and its two fields to the names the registry knows them by.
 */
#include "extras/ExtrasRegistration.h"

#include "extras/NosGenerator.h"
#include "platform/core/Registry.h"

void RegisterExtrasTypes() {
    engine::Registry::Get().Component<NosGenerator>("NosGenerator").Field("nos", &NosGenerator::nos).Field("nosGenerator", &NosGenerator::nosGenerator);
}
