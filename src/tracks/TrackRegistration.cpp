/*
 * Describes the track types to the engine's registry: names for the ground kinds, one plain record
 * and two components. Each string key is given separately from the member pointer beside it, so a
 * C++ member can be renamed while its key stays the same. The single function does everything in
 * one call and returns nothing.
 */
#include "tracks/TrackRegistration.h"

#include "career/TrackScript.h"
#include "platform/core/Registry.h"
#include "tracks/TrackBuilder.h"

void RegisterTrackTypes() {
    using engine::Registry;
    using Tolvex::TrackBuilder;
    using Tolvex::TrackNode;

    engine::EnumNames::Declare(typeid(Tolvex::Tracks::GroundKind), {"Flat", "HeightField"});
    Registry::Get()
        .Record<TrackNode>("Tolvex.TrackNode")
        .Field("x", &TrackNode::x)
        .Field("z", &TrackNode::z)
        .Field("y", &TrackNode::y)
        .Field("banking", &TrackNode::banking)
        .Field("width", &TrackNode::width);
    Registry::Get()
        .Component<TrackBuilder>("Tolvex.TrackBuilder")
        .Field("layout", &TrackBuilder::layout)
        .Field("nodes", &TrackBuilder::nodes)
        .Field("title", &TrackBuilder::title)
        .Field("roadWidth", &TrackBuilder::roadWidth)
        .Field("runoff", &TrackBuilder::runoff)
        .Field("gridSlots", &TrackBuilder::gridSlots)
        .Field("ground", &TrackBuilder::ground)
        .Field("nosPickup", &TrackBuilder::nosPickup);
    // Unlike the two names above, this one has no "Tolvex." prefix; anything that looks the type
    // up by name needs exactly this spelling.
    Registry::Get()
        .Component<TrackScript>("TrackScript")
        .Field("wayPointCircuit", &TrackScript::wayPointCircuit)
        .Field("checkpointContainer", &TrackScript::checkpointContainer)
        .Field("spawnPointContainer", &TrackScript::spawnPointContainer)
        .Field("cinematicCameraContainer", &TrackScript::cinematicCameraContainer);
}
