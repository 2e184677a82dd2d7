#include "race/RankManager.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "race/DriftPointController.h"
#include "race/ProgressTracker.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"

namespace Tolvex {

void RankManager::Awake() { instance = this; }

void RankManager::Start() { StartCoroutine(RankTicks()); }

engine::Routine RankManager::RankTicks() {
    co_await engine::WaitForSeconds{0.1f};
    for (;;) {
        SetCarRank();
        co_await engine::WaitForSeconds{0.5f};
    }
}

void RankManager::RefreshRacerCount() {
    std::vector<Statistics*> racers = RaceManager::Racers();
    totalRacers = static_cast<int>(racers.size());
    knockedOut_.clear();
    for (Statistics* s : racers) {
        ProgressTracker* tracker = s->GetComponent<ProgressTracker>();
        if (!tracker) continue;
        auto it = std::find(racerStats.begin(), racerStats.end(), engine::Ref<ProgressTracker>(tracker));
        if (s->knockedOut) {
            if (it != racerStats.end()) racerStats.erase(it);
            knockedOut_.emplace_back(tracker);
        } else if (it == racerStats.end()) {
            racerStats.emplace_back(tracker);
        }
    }
    // Trackers of racers destroyed since the last count leave the ranking too.
    std::erase_if(racerStats, [](const engine::Ref<ProgressTracker>& t) { return !t; });
    // The list is sized to the field; a scene with more racers than the usual hundred grows it
    // rather than leaving the extra racers unranked.
    racerRanks.resize(static_cast<std::size_t>(totalRacers));
    currentRacers = static_cast<int>(racerStats.size());
}

void RankManager::Update() { RefreshRanks(); }

namespace {
void Fill(Ranker& entry, ProgressTracker& tracker) {
    const Statistics* stats = tracker._statistics.get();
    // Already naming the car (the usual case), the entry keeps its reference as it is.
    if (entry.racer.get() != &tracker.gameObject()) entry.racer = &tracker.gameObject();
    entry.raceCompletion = tracker.raceCompletion - (stats ? static_cast<float>(stats->rank) / 10000.0f : 0.0f);
    entry.speedRecord = stats ? stats->speedRecord : 0.0f;
}
} // namespace

void RankManager::RefreshRanks() {
    RaceManager* race = RaceManager::instance.get();
    const bool speedTrap = race && race->_raceType == RaceType::SpeedTrap;
    // Best first. The sort keeps equal entries in list order, so a tie never shuffles.
    auto better = [speedTrap](const Ranker& a, const Ranker& b) { return Ranker::Compare(b, a, speedTrap) < 0; };

    // Racers still in the race take the top places. Knocked-out racers sit below them with the
    // completion they had when they went out, each listed once, so that the last place is
    // always a racer still running and the tables show every racer exactly once, whoever was
    // knocked out.
    std::size_t active = 0;
    for (auto& t : racerStats) {
        if (active >= racerRanks.size()) break;
        if (t) Fill(racerRanks[active++], *t);
    }
    std::size_t filled = active;
    for (auto& t : knockedOut_) {
        if (filled >= racerRanks.size()) break;
        if (t) Fill(racerRanks[filled++], *t);
    }
    // A stable sort leaves a run already in order as it is, so a field in last frame's order
    // (nearly every frame) is not sorted again. A NaN key breaks the order's rules: sorted then.
    auto sort = [&](auto first, auto last) {
        const bool keyed = std::none_of(first, last, [speedTrap](const Ranker& r) {
            return std::isnan(speedTrap ? r.speedRecord : r.raceCompletion);
        });
        if (!keyed || !std::is_sorted(first, last, better)) std::stable_sort(first, last, better);
    };
    sort(racerRanks.begin(), racerRanks.begin() + static_cast<std::ptrdiff_t>(active));
    sort(racerRanks.begin() + static_cast<std::ptrdiff_t>(active), racerRanks.begin() + static_cast<std::ptrdiff_t>(filled));
}

void RankManager::SetCarRank() {
    RaceManager* race = RaceManager::instance.get();
    const bool drift = race && race->_raceType == RaceType::Drift;
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(currentRacers, 0)), racerRanks.size());
    for (std::size_t i = 0; i < n; ++i) {
        engine::GameObject* car = racerRanks[i].racer.get();
        Statistics* stats = car ? car->GetComponent<Statistics>() : nullptr;
        if (!stats) continue;
        if (drift) {
            const DriftPointController* drifts = car->GetComponent<DriftPointController>();
            const float points = drifts ? drifts->totalDriftPoints : 0.0f;
            if (points >= race->goldDriftPoints) stats->rank = 1;
            else if (points >= race->silverDriftPoints) stats->rank = 2;
            else if (points >= race->bronzeDriftPoints) stats->rank = 3;
            else stats->rank = 4;
        } else {
            stats->rank = static_cast<int>(i) + 1;
        }
    }
}

} // namespace Tolvex
