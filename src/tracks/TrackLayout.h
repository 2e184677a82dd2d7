#pragma once
// What a circuit is made of before any geometry exists: the closed list of control nodes the
// road passes through, a few road parameters and the look of its surroundings. Scenes and
// tools carry only this; everything else is derived from it by BuildTrack.
#include <string>
#include <vector>

#include "platform/core/Mathf.h"

namespace Tolvex::Tracks {

// One control node of the closed road. The race runs in list order and node 0 is the
// start/finish line, so it must sit on a straight with room for the grid behind it.
struct ControlNode {
    float x = 0;
    float z = 0;
    float y = 0;       // elevation of the road centre
    float banking = 0; // degrees the road leans into the local corner; 0 keeps it flat
    float width = 0;   // road width here; 0 takes the layout's roadWidth
};

inline constexpr int kMaxGridSlots = 100;

enum class GroundKind { Flat = 0, HeightField = 1 };

struct TrackTheme {
    engine::Color ground{0.35f, 0.5f, 0.25f, 1};
    engine::Color skyTop{0.25f, 0.45f, 0.8f, 1};
    engine::Color skyHorizon{0.75f, 0.85f, 0.95f, 1};
    engine::Color fog{0.75f, 0.85f, 0.95f, 1};
    float fogDensity = 0.002f; // exponential fog, per metre
    std::string props = "trees";
};

struct TrackLayout {
    std::string name;  // scene name, "Environment-1" .. "Environment-10"
    std::string title; // the circuit's own name, for menus and documents
    std::vector<ControlNode> nodes;
    float roadWidth = 12;
    float runoff = 4;          // verge between the road edge and the barrier
    float barrierHeight = 1.2f;
    float barrierThickness = 0.6f;
    float sampleSpacing = 2;   // target spacing of the sampled centreline
    int gridSlots = 12;        // the grid the circuit is drawn for, on its straight
    // Racers the race will place. A bigger field than gridSlots gets more slots, laid down the
    // road behind the drawn grid (through corners too), up to kMaxGridSlots.
    int fieldSize = 0;
    GroundKind ground = GroundKind::Flat;
    TrackTheme theme;

    float WidthAt(const ControlNode& node) const { return node.width > 0 ? node.width : roadWidth; }
};

} // namespace Tolvex::Tracks
