#pragma once

// Registers the in-race extras (nitro pickups and the like) with the field registry.
void RegisterExtrasTypes();
