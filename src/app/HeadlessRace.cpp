/*
 * After each frame, retries the hand-over until it has succeeded, samples the racers and, once the
 * race is completed, decides whether the run is over.
 */
#include "app/HeadlessRace.h"

#include "common/RaceTypes.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"

namespace tolvex::app {

void HeadlessRace::SetDifficulty(const std::string& name) {
    Tolvex::RaceManager* race = Tolvex::RaceManager::instance.get();
    if (!race) return;
    // The scan relies on the enumerators running without gaps from 0 to Hard. A name that matches
    // none leaves the difficulty unchanged.
    for (int d = 0; d <= static_cast<int>(AiDifficulty::Hard); ++d)
        if (AiDifficultyName(static_cast<AiDifficulty>(d)) == name) race->aiDifficulty = static_cast<AiDifficulty>(d);
}

bool HeadlessRace::HandPlayerToAi() {
    // The player's racer exists once the race has spawned its grid.
    engine::GameObject* player = engine::FindWithTag("Player");
    auto* stats = player ? player->GetComponent<Tolvex::Statistics>() : nullptr;
    if (!stats) return false;
    stats->AiMode();
    return true;
}

void HeadlessRace::AfterFrame() {
    const Tolvex::RaceManager* race = Tolvex::RaceManager::instance.get();
    if (!race) return;
    if (aiDrivesPlayer_ && !handedOver_) handedOver_ = HandPlayerToAi();
    watch_.Sample(engine::Time::deltaTime());
    if (race->raceCompleted) {
        // A negative value means that the race has not ended yet. If everyone is done at 0.4
        // seconds the run still waits for 1; with a straggler it waits up to 120.
        if (sinceEnd_ < 0) sinceEnd_ = 0;
        sinceEnd_ += engine::Time::unscaledDeltaTime();
        over_ = sinceEnd_ >= kStragglerSeconds || (watch_.EveryoneDone() && sinceEnd_ >= kAfterRaceSeconds);
    }
}

} // namespace tolvex::app
