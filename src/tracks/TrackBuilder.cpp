#include "tracks/TrackBuilder.h"

#include <cmath>
#include <string>

#include "career/DataManager.h"
#include "career/TrackScript.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "race/RaceManager.h"
#include "tracks/TrackLayoutFile.h"
#include "tracks/TrackObjects.h"
#include "extras/NosGenerator.h"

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
    if (roadWidth < 6 || roadWidth > 30 || runoff < 0 || runoff > 30 || gridSlots < 1 || gridSlots > 40) {
        engine::Log::Error(where + ": roadWidth must be 6 to 30, runoff 0 to 30 and gridSlots 1 to 40; no track is built");
        return std::nullopt;
    }
    // The same limits as a layout file's, so a scene cannot build what a file would refuse.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const TrackNode& n = nodes[i];
        const bool placed = std::abs(n.x) <= 20000 && std::abs(n.z) <= 20000 && std::abs(n.y) <= 2000;
        const bool shaped = n.banking >= 0 && n.banking <= 20 && (n.width == 0 || (n.width >= 6 && n.width <= 30));
        if (!placed || !shaped) {
            engine::Log::Error(where + ": nodes[" + std::to_string(i) +
                               "] is out of range (x and z within 20000, y within 2000, banking 0 to 20, width 0 or 6 to 30); no track is built");
            return std::nullopt;
        }
        l.nodes.push_back({n.x, n.z, n.y, n.banking, n.width});
    }
    return l;
}

void TrackBuilder::Awake() {
    auto resolved = ResolveLayout();
    if (!resolved) return;
    // The race sizes its field from the profile and takes no more racers than there are slots.
    resolved->fieldSize = Manager::DataManager::Opponents();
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
    std::unique_ptr<engine::GameObject> objects = Tracks::MakeCircuitObjects(*model_, world->drawn());
    if (nosPickup) {
        // Set up before the circuit wakes, so the generator places its pickups in its Awake.
        auto& generator = objects->transform().Find(N::kNitroRoute)->gameObject().AddComponent<NosGenerator>();
        generator.nos = nosPickup;
    }
    engine::GameObject& circuit = world->Adopt(std::move(objects), &transform());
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
