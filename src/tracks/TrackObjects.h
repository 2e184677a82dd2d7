#pragma once
// Turns a built circuit into scene objects: what the TrackBuilder adopts under itself. The
// names are the scene's contract with whoever looks objects up (tests, tools, the lead's
// scenes); the tags and components are the race's.
#include <memory>

#include "platform/core/GameObject.h"
#include "tracks/TrackModel.h"

namespace Tolvex::Tracks {

namespace ObjectNames {
inline constexpr const char* kCircuit = "Circuit";
inline constexpr const char* kEnvironment = "Environment";
inline constexpr const char* kRoad = "Road";
inline constexpr const char* kVerges = "Verges";
inline constexpr const char* kKerbs = "Kerbs";
inline constexpr const char* kBarriers = "Barriers";
inline constexpr const char* kGround = "Ground";
inline constexpr const char* kFinishLine = "Start Finish Line";
inline constexpr const char* kSpawnpoints = "Spawnpoints";
inline constexpr const char* kRoute = "Route";
inline constexpr const char* kCheckpoints = "Checkpoints";
inline constexpr const char* kRespawnPoints = "Respawn Points";
inline constexpr const char* kBrakeZones = "Brake Zones";
inline constexpr const char* kNitroZones = "Nitro Zones";
inline constexpr const char* kNitroRoute = "Nitro Route";
inline constexpr const char* kCameraSpots = "Camera Spots";
inline constexpr const char* kTimeTrialStart = "Time Trial Start";
} // namespace ObjectNames

// Physic materials of the circuit's surfaces (defined by DefineSurfaceMaterials).
inline constexpr const char* kAsphalt = "Asphalt";
inline constexpr const char* kGrass = "Grass";
inline constexpr const char* kKerb = "Kerb";
inline constexpr const char* kBarrier = "Barrier";

// Height the barriers' colliders reach above the walls that are drawn.
inline constexpr float kFenceHeight = 3.f;

void DefineSurfaceMaterials();
// A detached tree named "Circuit": every object of the circuit, colliders and renderers set.
// Undrawn (a headless run), the renderers get no meshes.
std::unique_ptr<engine::GameObject> MakeCircuitObjects(const TrackModel& model, bool drawn = true);

} // namespace Tolvex::Tracks
