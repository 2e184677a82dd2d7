/*
 * Groups the widget references and display settings that RaceUI writes to, one struct for each
 * part of the HUD. They hold no logic; RaceUI tests a reference before using it, so a scene may
 * leave widgets out.
 */
#pragma once
// The widget groups of the race HUD, as the scene wires them.
#include <string>
#include <vector>

#include "platform/core/Mathf.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/render/TextMesh.h"
#include "presentation/RacerInfoUI.h"

namespace Tolvex {

struct RacingUI {
    using IsRecord = void;

    engine::Ref<engine::ui::Text> rank, lap, currentLapTime, previousLapTime, bestLapTime, totalTime, countdown, raceInfo,
        finishedText;
    // Row k shows the racer at place k of the ranking; rows past the field are hidden.
    std::vector<RacerInfoUI> inRaceStandings;
    engine::Color playerColor{0, 1, 0, 1};
    engine::Color normalColor{1, 1, 1, 1};
    engine::Ref<engine::ui::Text> wrongwayText;
    engine::Ref<engine::ui::Image> wrongwayImage;
};

struct VehicleUI {
    using IsRecord = void;

    engine::Ref<engine::ui::Text> currentSpeed, currentGear;
    engine::Ref<engine::ui::Image> nitroBar;
    engine::Ref<engine::TextMesh> speedText3D, gearText3D;
    std::string speedUnit;
    engine::Ref<engine::GameObject> needle;
    float minNeedleAngle = -20;
    // Serves as the end of the dial and also as the speed scale that RaceUI::VehicleGUI divides
    // by.
    float maxNeedleAngle = 220;
    float rotationMultiplier = 0.85f;
    // The last angle worked out, kept even while the world is not drawn.
    float needleRotation = 0;
};

struct DriftResults {
    using IsRecord = void;

    engine::Ref<engine::ui::Text> totalPoints, driftRaceTime, bestDrift, longestDrift;
    // Gold is for rank 1, silver for 2 and bronze for every rank below.
    engine::Ref<engine::ui::Image> gold, silver, bronze;
};

// Reward texts of the complete panel (not the career's per-level reward record).
struct HudRewards {
    using IsRecord = void;

    engine::Ref<engine::ui::Text> rewardCurrency, rewardVehicle, rewardTrack;
};

} // namespace Tolvex
