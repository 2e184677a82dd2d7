/*
 * Samples every racer once a frame, tracking the longest slow spell and the places gained. The
 * racer list is taken once, at the first sample after the start, and the three vectors share its
 * indices from then on. The latest watch built is reachable through Running(), which is how the
 * report finds the figures.
 */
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
    // A newer watch may have taken the place, and its pointer must survive this one's end.
    if (running == this) running = nullptr;
}

const RaceWatch* RaceWatch::Running() { return running; }

void RaceWatch::Sample(float frameSeconds) {
    const Tolvex::RaceManager* race = Tolvex::RaceManager::instance.get();
    if (!race || !race->raceStarted) return;
    if (!listed_) {
        for (Tolvex::Statistics* s : Tolvex::RaceManager::Racers()) racers_.emplace_back(s);
        figures_.assign(racers_.size(), Figures{});
        sampled_.assign(racers_.size(), false);
        listed_ = true;
    }
    for (std::size_t i = 0; i < racers_.size(); ++i) {
        Tolvex::Statistics* s = racers_[i].get();
        if (!s) continue;
        sampled_[i] = true;
        Figures& f = figures_[i];
        // A finished or knocked-out racer no longer races for places or time.
        if (s->finishedRace || s->knockedOut) {
            f.slowSeconds = 0;
            continue;
        }
        // A respawn starts a new slow spell, so the time before and after it is not added
        // together.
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
        // Going from 5th to 3rd adds 2. Lost places subtract nothing, so a place lost and won back
        // counts again.
        if (f.lastRank > 0 && s->rank > 0 && s->rank < f.lastRank) f.overtakes += f.lastRank - s->rank;
        if (s->rank > 0) f.lastRank = s->rank;
    }
}

bool RaceWatch::EveryoneDone() const {
    // Before the list is taken, the loop would find nobody still racing and report everyone done.
    // A racer that no longer exists counts as done.
    if (!listed_) return false;
    for (const auto& racer : racers_)
        if (racer && !racer->finishedRace && !racer->knockedOut) return false;
    return true;
}

const RaceWatch::Figures* RaceWatch::Find(const Tolvex::Statistics& racer) const {
    for (std::size_t i = 0; i < racers_.size(); ++i)
        if (sampled_[i] && racers_[i].get() == &racer) return &figures_[i];
    return nullptr;
}

} // namespace tolvex::app
