#include "race/RankManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
using Standing = RankManager::Standing;

Standing Read(ProgressTracker& tracker) {
    const Statistics* stats = tracker._statistics.get();
    return {&tracker.gameObject(), tracker.raceCompletion - (stats ? static_cast<float>(stats->rank) / 10000.0f : 0.0f),
            stats ? stats->speedRecord : 0.0f};
}

void Fill(Ranker& entry, const Standing& s) {
    // Already naming the car (the usual case), the entry keeps its reference as it is.
    if (entry.racer.get() != s.car) entry.racer = s.car;
    entry.raceCompletion = s.raceCompletion;
    entry.speedRecord = s.speedRecord;
}

// Puts the racers read in list order into the ranking, best first, equal ones in list order:
// what a stable sort of the list gives. The places are worked out by ranking each racer's
// list index, starting from last frame's order of them, in which a field that changes by a
// few overtakes a frame is nearly sorted already.
void Rank(const std::vector<Standing>& field, std::vector<Ranker>& ranks, std::size_t first, std::vector<std::uint32_t>& order,
          bool speedTrap) {
    const std::size_t n = field.size();
    auto key = [&](std::uint32_t i) { return speedTrap ? field[i].speedRecord : field[i].raceCompletion; };
    // A NaN key breaks the order's rules: the list goes through the stable sort as it stands.
    bool keyed = true;
    for (std::uint32_t i = 0; i < n && keyed; ++i) keyed = !std::isnan(key(i));
    if (!keyed) {
        const auto begin = ranks.begin() + static_cast<std::ptrdiff_t>(first);
        for (std::size_t i = 0; i < n; ++i) Fill(ranks[first + i], field[i]);
        std::stable_sort(begin, begin + static_cast<std::ptrdiff_t>(n), [speedTrap](const Ranker& a, const Ranker& b) {
            return Ranker::Compare(b, a, speedTrap) < 0;
        });
        order.clear();
        return;
    }
    if (order.size() != n) {
        order.resize(n);
        for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
    }
    // Better first; equal keys (never NaN here) by list index, so the order is total.
    auto before = [&](std::uint32_t a, std::uint32_t b) {
        const float ka = key(a), kb = key(b);
        return kb < ka || (!(ka < kb) && a < b);
    };
    // Insertion while the moves stay few; a field shuffled more than that is sorted outright.
    std::size_t budget = 4 * n + 16;
    bool sorted = true;
    for (std::size_t i = 1; i < n && sorted; ++i) {
        const std::uint32_t x = order[i];
        std::size_t j = i;
        for (; j > 0 && before(x, order[j - 1]); --j) {
            if (budget == 0) {
                sorted = false;
                break;
            }
            --budget;
            order[j] = order[j - 1];
        }
        order[j] = x;
    }
    if (!sorted) std::sort(order.begin(), order.end(), before);
    for (std::size_t k = 0; k < n; ++k) Fill(ranks[first + k], field[order[k]]);
}
} // namespace

void RankManager::RefreshRanks() {
    RaceManager* race = RaceManager::instance.get();
    const bool speedTrap = race && race->_raceType == RaceType::SpeedTrap;

    // Racers still in the race take the top places. Knocked-out racers sit below them with the
    // completion they had when they went out, each listed once, so that the last place is
    // always a racer still running and the tables show every racer exactly once, whoever was
    // knocked out.
    const std::size_t places = racerRanks.size();
    active_.clear();
    for (auto& t : racerStats) {
        if (active_.size() >= places) break;
        if (t) active_.push_back(Read(*t));
    }
    out_.clear();
    for (auto& t : knockedOut_) {
        if (active_.size() + out_.size() >= places) break;
        if (t) out_.push_back(Read(*t));
    }
    Rank(active_, racerRanks, 0, activeOrder_, speedTrap);
    Rank(out_, racerRanks, active_.size(), outOrder_, speedTrap);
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
