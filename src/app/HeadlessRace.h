#pragma once
#include <string>

#include "app/RaceWatch.h"

namespace tolvex::app {

// What a headless run does around a race: hands the player's car to the computer driver from
// the start when asked, watches every racer's figures for the report, and ends the run once the
// player's race is over and every other racer has finished or been knocked out too (at least a
// moment after the player's end, so that the end panels have been filled in the report; at most
// kStragglerSeconds after it, so that a car that never gets home cannot hold the run).
class HeadlessRace {
public:
    explicit HeadlessRace(bool aiDrivesPlayer) : aiDrivesPlayer_(aiDrivesPlayer) {}

    // Before the race's first frame: the drivers' difficulty by name, over the stored one.
    static void SetDifficulty(const std::string& name);
    // Puts the player's racer under the computer driver; false while the grid has no player yet.
    static bool HandPlayerToAi();

    void AfterFrame();
    bool Over() const { return over_; }

    // Simulated seconds the run goes on after the player's race has ended, at least and at most.
    static constexpr float kAfterRaceSeconds = 1.0f;
    static constexpr float kStragglerSeconds = 120.0f;

private:
    bool aiDrivesPlayer_;
    bool handedOver_ = false;
    bool over_ = false;
    float sinceEnd_ = -1.0f;
    RaceWatch watch_;
};

} // namespace tolvex::app
