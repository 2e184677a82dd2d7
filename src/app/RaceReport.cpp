#include "app/RaceReport.h"

#include <algorithm>

#include "common/RaceTypes.h"
#include "platform/core/World.h"
#include "presentation/RaceUI.h"
#include "race/DriftPointController.h"
#include "race/ProgressTracker.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"

namespace tolvex::app {
namespace {

using Json = nlohmann::ordered_json;

Json Settings(const Tolvex::RaceManager& race) {
    return {{"raceType", RaceTypeName(race._raceType)},
            {"totalLaps", race.totalLaps},
            {"totalRacers", race.totalRacers},
            {"playerStartRank", race.playerStartRank},
            {"timerType", TimerTypeName(race.timerType)},
            {"aiDifficulty", AiDifficultyName(race.aiDifficulty)},
            {"raceDistance", race.raceDistance}};
}

Json Racers() {
    std::vector<Tolvex::Statistics*> racers = engine::FindObjectsOfType<Tolvex::Statistics>(true);
    // Ranked racers first by place; a racer the ranking has not placed yet goes last.
    std::stable_sort(racers.begin(), racers.end(), [](const auto* a, const auto* b) {
        const int ra = a->rank > 0 ? a->rank : 1 << 30, rb = b->rank > 0 ? b->rank : 1 << 30;
        return ra < rb;
    });
    Json list = Json::array();
    for (const Tolvex::Statistics* s : racers) {
        const auto* progress = s->GetComponent<Tolvex::ProgressTracker>();
        const auto* drift = s->GetComponent<Tolvex::DriftPointController>();
        list.push_back({{"name", s->racerDetails.racerName},
                        {"vehicleName", s->racerDetails.vehicleName},
                        {"player", s->IsPlayer()},
                        {"rank", s->rank},
                        {"lap", s->lap},
                        {"finishedRace", s->finishedRace},
                        {"knockedOut", s->knockedOut},
                        {"bestLapTime", s->bestLapTime},
                        {"totalRaceTime", s->totalRaceTime},
                        {"raceCompletion", progress ? progress->raceCompletion : 0.0f},
                        {"respawns", s->respawns},
                        {"speedRecord", s->speedRecord},
                        {"driftPoints", drift ? drift->totalDriftPoints : 0.0f}});
    }
    return list;
}

} // namespace

void AddRaceSections(RunReport& report) {
    // The HUD is gone once its scene is; keep what it showed up to the end of the run.
    auto hud = std::make_shared<Tolvex::HudHistory>();
    report.AddSection([hud](Json& r) {
        const Tolvex::RaceManager* race = Tolvex::RaceManager::instance.get();
        if (!race) return;
        r["raceState"] = RaceStateName(race->_raceState);
        r["settings"] = Settings(*race);
        r["racers"] = Racers();
        if (const Tolvex::RaceUI* ui = Tolvex::RaceUI::instance.get()) *hud = ui->history();
        r["hud"] = {{"countdown", hud->countdown},
                    {"raceInfo", hud->raceInfo},
                    {"failTitle", hud->failTitle},
                    {"failReason", hud->failReason}};
    });
}

} // namespace tolvex::app
