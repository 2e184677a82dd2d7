/*
 * Prints a finished report as a text table: a heading built from the settings, then one row per
 * racer in the order the report lists them.
 */
#include "app/ResultsTable.h"

#include <iomanip>

namespace tolvex::app {

void PrintResults(const nlohmann::ordered_json& report, std::ostream& out) {
    // A run without a race has no "racers" section, so one line replaces the table and the
    // settings are not touched.
    if (!report.contains("racers")) {
        out << "No race ran in scene " << report.value("scene", std::string("?")) << ".\n";
        return;
    }
    const auto& s = report["settings"];
    out << report["scene"].get<std::string>() << ": " << s["raceType"].get<std::string>() << ", "
        << s["totalLaps"].get<int>() << (s["totalLaps"].get<int>() == 1 ? " lap" : " laps") << ", "
        << s["totalRacers"].get<int>() << " racers, " << s["aiDifficulty"].get<std::string>() << "\n";
    out << std::left << std::setw(4) << "Pos" << std::setw(20) << "Racer" << std::setw(10) << "Car" << std::setw(12)
        << "Time" << "Best lap\n";
    for (const auto& r : report["racers"]) {
        // A racer that did not finish shows dashes, whatever total time the report holds for it.
        const std::string total = r["finishedRace"].get<bool>() ? r["totalRaceTime"].get<std::string>() : "--:--:--";
        const std::string best = r["bestLapTime"].get<std::string>().empty() ? "--:--:--" : r["bestLapTime"].get<std::string>();
        // setw holds for the next value only, so each column sets its own width; a name of 20
        // characters or more pushes the rest of its row to the right.
        out << std::left << std::setw(4) << r["rank"].get<int>() << std::setw(20) << r["name"].get<std::string>()
            << std::setw(10) << r["vehicleName"].get<std::string>() << std::setw(12) << total << best
            << (r["player"].get<bool>() ? "  (you, driven by the computer)" : "") << "\n";
    }
}

} // namespace tolvex::app
