#pragma once
// One track of a race scene: when enabled it hands its route, grid and checkpoint containers
// to the race and its trackside camera spots to the cinematic camera, so that a scene with
// several tracks races on whichever one is enabled.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "presentation/CinematicCamera.h"
#include "race/RaceManager.h"
#include "race/WaypointCircuit.h"

class TrackScript : public engine::Component {
public:
    engine::Ref<Tolvex::RaceManager> raceManager;         // found when enabled
    engine::Ref<Tolvex::CinematicCamera> cinematicCamera; // found when enabled
    engine::Ref<Tolvex::WaypointCircuit> wayPointCircuit;
    engine::Ref<engine::GameObject> checkpointContainer;
    engine::Ref<engine::GameObject> spawnPointContainer;
    engine::Ref<engine::GameObject> cinematicCameraContainer;

    void OnEnable() override;
};
