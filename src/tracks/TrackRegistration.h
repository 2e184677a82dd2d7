#pragma once
// The components of a race scene's track: the builder and the track's hand-over to the race.
void RegisterTrackTypes();
