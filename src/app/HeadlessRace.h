#pragma once
#include <string>

namespace tolvex::app {

// What a headless run does around a race: hands the player's car to the computer driver from
// the start when asked, and ends the run a moment after the player's race is over (so that the
// end panels have been filled in the report).
class HeadlessRace {
public:
    explicit HeadlessRace(bool aiDrivesPlayer) : aiDrivesPlayer_(aiDrivesPlayer) {}

    // Before the race's first frame: the drivers' difficulty by name, over the stored one.
    static void SetDifficulty(const std::string& name);

    void AfterFrame();
    bool Over() const { return over_; }

    // Simulated seconds the run goes on after the player's race has ended.
    static constexpr float kAfterRaceSeconds = 1.0f;

private:
    bool aiDrivesPlayer_;
    bool handedOver_ = false;
    bool over_ = false;
    float sinceEnd_ = -1.0f;
};

} // namespace tolvex::app
