/*
 * Builds the race part of the run's report as JSON. The registered section looks up the race
 * manager when it runs, writes the state and settings, then one object for each racer in rank
 * order, and last the HUD texts. Figures that come from optional sources, such as the drift
 * component, the race watch or the race UI, are looked up separately, so that a missing source
 * does not cost the rest of the report.
 */
#include "app/RaceReport.h"

#include <algorithm>

#include "app/RaceWatch.h"
#include "presentation/RaceUI.h"
#include "race/DriftPointController.h"
#include "race/ProgressTracker.h"
#include "race/RaceManager.h"
#include "race/RankManager.h"
#include "race/Statistics.h"

namespace tolvex::app {

namespace {

using Json = nlohmann::ordered_json;

// Racers in race order: the ranking's order where it has them, then anyone it does not list.
std::vector<Tolvex::Statistics*> InRankOrder() {
    // The ranking's entries come first, skipping those whose object or Statistics is gone. If it
    // lists A and C while B has rank 4 and D rank 3, the result is A, C, D, B. The stable sort
    // keeps racers of equal rank in the order Racers() gave them.
    std::vector<Tolvex::Statistics*> out;
    if (Tolvex::RankManager* ranks = Tolvex::RankManager::instance.get())
        for (auto& entry : ranks->racerRanks)
            if (entry.racer)
                if (auto* s = entry.racer->GetComponent<Tolvex::Statistics>()) out.push_back(s);
    std::vector<Tolvex::Statistics*> rest;
    for (Tolvex::Statistics* s : Tolvex::RaceManager::Racers())
        if (std::find(out.begin(), out.end(), s) == out.end()) rest.push_back(s);
    std::stable_sort(rest.begin(), rest.end(), [](auto* a, auto* b) { return a->rank < b->rank; });
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// A racer without a tracker or drift component reports 0 for those figures, so the keys are
// present either way. The two watch figures differ: their keys are left out when no watch is
// running or it never sampled this racer.
Json Racer(const Tolvex::Statistics& s) {
    const auto* tracker = s.GetComponent<Tolvex::ProgressTracker>();
    const auto* drift = s.GetComponent<Tolvex::DriftPointController>();
    Json r;
    r["name"] = s.racerDetails.racerName;
    r["vehicleName"] = s.racerDetails.vehicleName;
    r["player"] = s.IsPlayer();
    r["rank"] = s.rank;
    r["lap"] = s.lap;
    r["finishedRace"] = s.finishedRace;
    r["knockedOut"] = s.knockedOut;
    r["bestLapTime"] = s.bestLapTime;
    r["totalRaceTime"] = s.TotalRaceTimeText();
    // The raw counter stands beside the formatted text, so that a reader of the report can compare
    // times without parsing them.
    r["totalRaceSeconds"] = s._totalTimeCounter;
    r["raceCompletion"] = tracker ? tracker->raceCompletion : 0.0f;
    r["respawns"] = s.respawns;
    r["speedRecord"] = s.speedRecord;
    r["driftPoints"] = drift ? drift->totalDriftPoints : 0.0f;
    // Only a headless run watches these; elsewhere the racer has no such figures.
    if (const RaceWatch* watch = RaceWatch::Running())
        if (const RaceWatch::Figures* f = watch->Find(s)) {
            r["longestSlowSeconds"] = f->longestSlowSeconds;
            r["overtakes"] = f->overtakes;
        }
    return r;
}

} // namespace

void AddRaceSections(RunReport& report) {
    report.AddSection([](Json& out) {
        Tolvex::RaceManager* race = Tolvex::RaceManager::instance.get();
        // Returning before the first write leaves the report without any race keys, not with empty
        // ones.
        if (!race) return;
        out["raceState"] = std::string(RaceStateName(race->_raceState));
        Json settings;
        settings["raceType"] = std::string(RaceTypeName(race->_raceType));
        settings["totalLaps"] = race->totalLaps;
        settings["totalRacers"] = race->totalRacers;
        settings["playerStartRank"] = race->playerStartRank;
        settings["timerType"] = std::string(TimerTypeName(race->timerType));
        settings["aiDifficulty"] = std::string(AiDifficultyName(race->aiDifficulty));
        settings["raceDistance"] = race->raceDistance;
        out["settings"] = settings;
        Json racers = Json::array();
        for (Tolvex::Statistics* s : InRankOrder()) racers.push_back(Racer(*s));
        out["racers"] = racers;
        Json hud;
        // Stands in when there is no race UI, so that "hud" keeps its four keys. It has to outlive
        // `h`, which may refer to it.
        const Tolvex::HudHistory empty;
        const Tolvex::HudHistory& h = Tolvex::RaceUI::instance ? Tolvex::RaceUI::instance->history() : empty;
        hud["countdown"] = h.countdown;
        hud["raceInfo"] = h.raceInfo;
        hud["failTitle"] = h.failTitle;
        hud["failReason"] = h.failReason;
        out["hud"] = hud;
    });
}

} // namespace tolvex::app
