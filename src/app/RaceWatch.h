#pragma once
// Figures of a headless race that no race component keeps: each racer's longest spell of
// crawling after the start and how many places it gained. The report reads them per racer.
#include <unordered_map>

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
    };

    // Below this speed (km/h) a racing car counts as crawling.
    static constexpr float kSlowSpeed = 10.0f;

    RaceWatch();
    ~RaceWatch();
    RaceWatch(const RaceWatch&) = delete;
    RaceWatch& operator=(const RaceWatch&) = delete;

    // Once per frame, after the frame has run.
    void Sample(float frameSeconds);
    // Null for a racer never sampled.
    const Figures* Find(const Tolvex::Statistics& racer) const;
    // The watch of the run in progress, if any.
    static const RaceWatch* Running();

private:
    std::unordered_map<const Tolvex::Statistics*, Figures> figures_;
};

} // namespace tolvex::app
