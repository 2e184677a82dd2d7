#pragma once
// Figures of a headless race that no race component keeps: each racer's longest spell of
// crawling after the start and how many places it gained. The report reads them per racer.
// Being put back on the route ends a spell: the game's answer to a stuck car is that respawn,
// and what follows it is a standing start, like the one at the green light.
#include <vector>

#include "platform/core/Object.h"

namespace Tolvex {
class Statistics;
}

namespace tolvex::app {

class RaceWatch {
public:
    struct Figures {
        float slowSeconds = 0;        // the spell running now
        float longestSlowSeconds = 0; // the longest spell so far
        int overtakes = 0;            // places gained, one per racer passed
        int lastRank = 0;             // 0 until the racer has been ranked once
        int respawns = 0;             // the racer's respawn count when last sampled
    };

    // Below this speed (km/h) a racing car counts as crawling.
    static constexpr float kSlowSpeed = 10.0f;

    RaceWatch();
    ~RaceWatch();
    RaceWatch(const RaceWatch&) = delete;
    RaceWatch& operator=(const RaceWatch&) = delete;

    // Once per frame, after the frame has run.
    void Sample(float frameSeconds);
    // Every racer of the grid has finished or been knocked out (false before the start).
    bool EveryoneDone() const;
    // Null for a racer never sampled.
    const Figures* Find(const Tolvex::Statistics& racer) const;
    // The watch of the run in progress, if any.
    static const RaceWatch* Running();

private:
    // Taken once at the start: finding the racers among all objects every frame would cost
    // more than the drivers' sensors.
    std::vector<engine::Ref<Tolvex::Statistics>> racers_;
    // Each racer's figures, by its place in racers_: a frame's sampling needs no look-up.
    std::vector<Figures> figures_;
    std::vector<bool> sampled_;
    bool listed_ = false;
};

} // namespace tolvex::app
