#pragma once
// The circuit of a race scene, built when the scene loads. The scene names a layout file
// (assets/tracks/<layout>.json) or lists the nodes itself; in Awake the builder makes the road,
// verges, kerbs, barriers and land with their colliders, and every mark the race reads: the
// start/finish line, the grid, the route, respawn points, checkpoints, brake and nitro zones,
// the nitro-pickup route and the trackside camera spots. Awake is early enough: the track's
// hand-over to the race (OnEnable) and the race manager's first frame both come after it.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "tracks/TrackModel.h"

namespace Tolvex {

// One control node given in the scene itself.
struct TrackNode {
    using IsRecord = void;
    float x = 0, z = 0, y = 0;
    float banking = 0; // degrees, leaning into the corner
    float width = 0;   // 0: the builder's roadWidth
};

class TrackBuilder : public engine::Component {
public:
    std::string layout; // a layout file's name; used when `nodes` is empty
    std::vector<TrackNode> nodes;
    // With scene nodes only (a layout file brings its own):
    std::string title;
    float roadWidth = 12;
    float runoff = 4;
    int gridSlots = 12;
    Tracks::GroundKind ground = Tracks::GroundKind::Flat;
    // The nitro pickup copied along the nitro route (a trigger tagged "NOS"); none when unset.
    engine::Ref<engine::GameObject> nosPickup;

    void Awake() override;
    void OnEnable() override;

    // The built circuit; empty until Awake has built one.
    const std::optional<Tracks::TrackModel>& model() const { return model_; }
    engine::GameObject* timeTrialStart() const { return timeTrialStart_; }

private:
    std::optional<Tracks::TrackLayout> ResolveLayout() const;

    std::optional<Tracks::TrackModel> model_;
    engine::Ref<engine::GameObject> timeTrialStart_;
};

} // namespace Tolvex
