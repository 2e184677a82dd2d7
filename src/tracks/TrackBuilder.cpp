#include "tracks/TrackBuilder.h"

#include "career/TrackScript.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "race/RaceManager.h"
#include "tracks/TrackLayoutFile.h"
#include "tracks/TrackObjects.h"

namespace Tolvex {

namespace N = Tracks::ObjectNames;

std::optional<Tracks::TrackLayout> TrackBuilder::ResolveLayout() const {
    const std::string where = "TrackBuilder on " + gameObject().Path();
    if (nodes.empty()) {
        if (layout.empty()) {
            engine::Log::Error(where + ": names no layout and lists no nodes; no track is built");
            return std::nullopt;
        }
        const std::string root = engine::Resources::AssetRoot().empty() ? "." : engine::Resources::AssetRoot();
        std::string error;
        auto loaded = Tracks::LoadTrackLayout(Tracks::TrackLayoutPath(root, layout), error);
        if (!loaded) engine::Log::Error(where + ": " + error + "; no track is built");
        return loaded;
    }
    Tracks::TrackLayout l;
    l.name = gameObject().world() ? gameObject().world()->activeSceneName() : "";
    if (l.name.empty()) l.name = gameObject().name;
    l.title = title;
    l.roadWidth = roadWidth;
    l.runoff = runoff;
    l.gridSlots = gridSlots;
    l.ground = ground;
    for (const TrackNode& n : nodes) l.nodes.push_back({n.x, n.z, n.y, n.banking, n.width});
    if (roadWidth < 6 || runoff < 0 || gridSlots < 1) {
        engine::Log::Error(where + ": roadWidth must be at least 6, runoff at least 0 and gridSlots at least 1; no track is built");
        return std::nullopt;
    }
    return l;
}

void TrackBuilder::Awake() {
    auto resolved = ResolveLayout();
    if (!resolved) return;
    Tracks::TrackModel built = Tracks::BuildTrack(*resolved);
    if (built.centreline.empty()) {
        engine::Log::Error("TrackBuilder on " + gameObject().Path() + ": " + resolved->name +
                           " needs at least 3 distinct nodes; no track is built");
        return;
    }
    // A flawed circuit still builds, so a race can run, but whoever made it hears about it once.
    const auto problems = Tracks::FindProblems(built);
    if (!problems.empty()) {
        std::string text = "TrackBuilder on " + gameObject().Path() + ":";
        for (const std::string& p : problems) text += " " + p + ";";
        engine::Log::Warning(text);
    }
    Tracks::DefineSurfaceMaterials();
    model_ = std::move(built);

    engine::World* world = gameObject().world();
    if (!world) return;
    engine::GameObject& circuit = world->Adopt(Tracks::MakeCircuitObjects(*model_), &transform());
    timeTrialStart_ = &circuit.transform().Find(N::kTimeTrialStart)->gameObject();

    // The track's hand-over runs when it is enabled, after every Awake: give it the containers
    // this builder has just made, unless the scene chose others.
    if (auto* track = gameObject().GetComponent<TrackScript>()) {
        if (!track->wayPointCircuit) track->wayPointCircuit = circuit.transform().Find(N::kRoute)->gameObject().GetComponent<WaypointCircuit>();
        if (!track->checkpointContainer) track->checkpointContainer = &circuit.transform().Find(N::kCheckpoints)->gameObject();
        if (!track->spawnPointContainer) track->spawnPointContainer = &circuit.transform().Find(N::kSpawnpoints)->gameObject();
        if (!track->cinematicCameraContainer) track->cinematicCameraContainer = &circuit.transform().Find(N::kCameraSpots)->gameObject();
    }
}

void TrackBuilder::OnEnable() {
    // The time-trial start belongs to the track the race runs on, like its route.
    RaceManager* race = RaceManager::instance;
    if (race && timeTrialStart_ && !race->timeTrialStartPoint) race->timeTrialStartPoint = timeTrialStart_;
}

} // namespace Tolvex
