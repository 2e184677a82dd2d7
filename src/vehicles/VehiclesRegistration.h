#pragma once

// Registers the computer driver (and, as they arrive, the other vehicle components) with the
// field registry, so that scene files can set their fields by name. Safe to call more than once.
void RegisterVehicleTypes();
// The player's input: bindings, on-screen buttons and the package car's player controls.
void RegisterPlayerInputTypes();
