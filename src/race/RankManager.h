#pragma once
// Orders the racers into race positions: each frame by race completion (summed trap speeds in
// a speed-trap race), and twice a second writes the positions into the racers' statistics
// (medal thresholds on drift points in a drift race).
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "race/Ranker.h"

namespace Tolvex {

class ProgressTracker;

class RankManager : public engine::Component {
public:
    // The ranking list holds this many places: the most racers a scene supports.
    static constexpr int kMaxRacers = 100;

    static inline engine::Ref<RankManager> instance;

    std::vector<Ranker> racerRanks = std::vector<Ranker>(kMaxRacers);
    std::vector<engine::Ref<ProgressTracker>> racerStats;
    int totalRacers = 0;
    int currentRacers = 0;

    void Awake() override;
    void Start() override;
    void Update() override;

    // What one racer is ranked by, as read in the frame's pass over the racers.
    struct Standing {
        engine::GameObject* car;
        float raceCompletion, speedRecord;
    };

    void RefreshRacerCount();
    void RefreshRanks();
    void SetCarRank();

private:
    engine::Routine RankTicks();

    std::vector<engine::Ref<ProgressTracker>> knockedOut_;
    // Kept between frames: the racers as read this frame, and last frame's order of each group
    // (indices into the racers as read), from which the next ranking starts.
    std::vector<Standing> active_, out_;
    std::vector<std::uint32_t> activeOrder_, outOrder_;
};

} // namespace Tolvex
