#pragma once

// Registers the race core's components with the field registry, and the names of the race
// enumerations, so that scene files can set fields by name. Safe to call more than once.
void RegisterRaceTypes();
// The route, track markers, per-racer statistics, ranking and drift scoring (part of the above).
void RegisterRaceCoreTypes();
