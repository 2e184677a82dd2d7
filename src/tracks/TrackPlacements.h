#pragma once
// The marks a race needs on a circuit, derived from its centre line: the line and the grid,
// the route the racers are tracked along, respawn points, checkpoints, the zones that tell the
// computer drivers where to brake and where to fire nitro, nitro pickups, trackside cameras and
// props.
#include <vector>

#include "tracks/TrackGround.h"
#include "tracks/TrackSurfaces.h"

namespace Tolvex::Tracks {

struct Pose {
    engine::Vector3 position;
    engine::Quaternion rotation; // forward along the race direction, up off the road
    float distance = 0;          // along the centre line
};

// A trigger volume: the object stands on the road at `pose`; the box is centred `centre`
// above it (in the object's own axes) so respawns and spawns use the road-level origin.
struct TriggerBox {
    Pose pose;
    engine::Vector3 size;   // across (x), height (y), along (z)
    engine::Vector3 centre; // box centre in local axes
};

// Same values as the race's checkpoint types.
enum class CheckpointKind { Speedtrap = 0, TimeCheckpoint = 1 };

struct CheckpointMark {
    TriggerBox box;
    CheckpointKind kind = CheckpointKind::TimeCheckpoint;
    float timeToAdd = 10; // seconds a time checkpoint adds
};

// One stretch of a zone, with the speed the road allows along it.
struct BrakeBox {
    TriggerBox box;
    float start = 0, end = 0;
    float targetSpeed = 50; // km/h, never below the zone's own
};

struct BrakeZoneMark {
    std::vector<BrakeBox> boxes; // end to end from `start` to `end`, following the curve
    float start = 0, end = 0; // distances; `end` may run past the lap length
    float targetSpeed = 50;   // km/h, the unit the car controllers report: the slowest point's
};

struct PropSpot {
    engine::Vector3 position;
    float yaw = 0;   // degrees
    float scale = 1;
};

struct TrackPlacements {
    TriggerBox finishLine;
    std::vector<Pose> gridSlots; // slot 1 first (pole), two staggered columns behind the line
    Pose timeTrialStart;
    std::vector<TriggerBox> respawnPoints;
    std::vector<CheckpointMark> checkpoints; // in lap order, both kinds mixed
    std::vector<BrakeZoneMark> brakeZones;
    std::vector<TriggerBox> nitroZones;
    std::vector<Pose> routeNodes; // node 0 on the line; closer together where the road turns
    // The nitro-pickup route: with a pickup every 5th entry (5, 10, ... up to 100), the entries
    // in between only mark the way.
    std::vector<Pose> nitroRoute;
    std::vector<Pose> cameraSpots; // looking at the road
    std::vector<PropSpot> props;

    static TrackPlacements Of(const TrackLayout& layout, const Centreline& line, const TrackAnalysis& analysis,
                              const TrackGround& ground);
};

inline constexpr int kNitroPickupSpacing = 5; // the pickup generator's default spacing
inline constexpr float kSpawnLift = 0.5f;     // grid slots hover this far above the road
inline constexpr float kPickupLift = 0.8f;

// Poses along the road at `distance`, `lateral` metres right of the centre.
Pose RoadPose(const Centreline& line, float distance, float lateral = 0, float lift = 0);

} // namespace Tolvex::Tracks
