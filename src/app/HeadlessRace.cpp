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
    for (int d = 0; d <= static_cast<int>(AiDifficulty::Hard); ++d)
        if (AiDifficultyName(static_cast<AiDifficulty>(d)) == name) race->aiDifficulty = static_cast<AiDifficulty>(d);
}

void HeadlessRace::AfterFrame() {
    const Tolvex::RaceManager* race = Tolvex::RaceManager::instance.get();
    if (!race) return;
    if (aiDrivesPlayer_ && !handedOver_) {
        // The player's racer exists once the race has spawned its grid.
        if (engine::GameObject* player = engine::FindWithTag("Player"))
            if (auto* stats = player->GetComponent<Tolvex::Statistics>()) {
                stats->AiMode();
                handedOver_ = true;
            }
    }
    watch_.Sample(engine::Time::deltaTime());
    if (race->raceCompleted) {
        if (sinceEnd_ < 0) sinceEnd_ = 0;
        sinceEnd_ += engine::Time::unscaledDeltaTime();
        bool everyoneDone = true;
        for (const Tolvex::Statistics* s : Tolvex::RaceManager::Racers())
            everyoneDone = everyoneDone && (s->finishedRace || s->knockedOut);
        over_ = sinceEnd_ >= kStragglerSeconds || (everyoneDone && sinceEnd_ >= kAfterRaceSeconds);
    }
}

} // namespace tolvex::app
