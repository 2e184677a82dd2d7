#include "app/RaceWatch.h"

#include <cmath>

#include "race/RaceManager.h"
#include "race/Statistics.h"

namespace tolvex::app {

namespace {
const RaceWatch* running = nullptr;
}

RaceWatch::RaceWatch() { running = this; }

RaceWatch::~RaceWatch() {
    if (running == this) running = nullptr;
}

const RaceWatch* RaceWatch::Running() { return running; }

void RaceWatch::Sample(float frameSeconds) {
    const Tolvex::RaceManager* race = Tolvex::RaceManager::instance.get();
    if (!race || !race->raceStarted) return;
    if (!listed_) {
        for (Tolvex::Statistics* s : Tolvex::RaceManager::Racers()) racers_.emplace_back(s);
        listed_ = true;
    }
    for (const auto& racer : racers_) {
        Tolvex::Statistics* s = racer.get();
        if (!s) continue;
        Figures& f = figures_[s];
        // A finished or knocked-out racer no longer races for places or time.
        if (s->finishedRace || s->knockedOut) {
            f.slowSeconds = 0;
            continue;
        }
        if (s->respawns != f.respawns) {
            f.respawns = s->respawns;
            f.slowSeconds = 0;
        }
        if (std::fabs(s->CurrentSpeed()) < kSlowSpeed) {
            f.slowSeconds += frameSeconds;
            if (f.slowSeconds > f.longestSlowSeconds) f.longestSlowSeconds = f.slowSeconds;
        } else {
            f.slowSeconds = 0;
        }
        if (f.lastRank > 0 && s->rank > 0 && s->rank < f.lastRank) f.overtakes += f.lastRank - s->rank;
        if (s->rank > 0) f.lastRank = s->rank;
    }
}

bool RaceWatch::EveryoneDone() const {
    if (!listed_) return false;
    for (const auto& racer : racers_)
        if (racer && !racer->finishedRace && !racer->knockedOut) return false;
    return true;
}

const RaceWatch::Figures* RaceWatch::Find(const Tolvex::Statistics& racer) const {
    auto it = figures_.find(&racer);
    return it == figures_.end() ? nullptr : &it->second;
}

} // namespace tolvex::app
