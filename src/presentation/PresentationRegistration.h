#pragma once
// Registers the race HUD and its widget groups (and the engine's UI widgets they point at) and
// the race cameras.
void RegisterPresentationTypes();
