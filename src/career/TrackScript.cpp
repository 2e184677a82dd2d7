/*
 * Enabling a track looks up its two receivers afresh. The camera is served first, so it gets its
 * spots even when the scene has no race manager and the method stops early.
 */
#include "career/TrackScript.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

void TrackScript::OnEnable() {
    // A scene without replays has no cinematic camera; the race still needs its track.
    cinematicCamera = engine::FindObjectOfType<Tolvex::CinematicCamera>();
    if (cinematicCamera) cinematicCamera->CameraPositionsParent = cinematicCameraContainer;
    raceManager = engine::FindObjectOfType<Tolvex::RaceManager>();
    if (!raceManager) {
        engine::Log::Warning("TrackScript on " + gameObject().Path() + ": no RaceManager in the scene to hand the track to");
        return;
    }
    // An unset circuit is passed on as an empty reference, which overwrites the path left by a
    // track enabled earlier.
    raceManager->pathContainer = wayPointCircuit ? engine::Ref<engine::GameObject>(&wayPointCircuit->gameObject())
                                                 : engine::Ref<engine::GameObject>();
    raceManager->checkpointContainer = checkpointContainer;
    raceManager->spawnpointContainer = spawnPointContainer;
}
