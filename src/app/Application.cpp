#include "app/Application.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/CommandLine.h"
#include "app/GameTypes.h"
#include "app/HeadlessRun.h"
#include "app/ProfileCommand.h"
#include "app/ProfileValues.h"
#include "app/RaceReport.h"
#include "app/ResultsTable.h"
#include "app/RunReport.h"
#include "app/WindowedRun.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/system/UserFolders.h"

namespace tolvex::app {
namespace {

bool DisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A chosen video driver (offscreen for scripted screenshots) is a display too.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return (x && *x) || (w && *w) || (driver && *driver);
}

std::uint64_t TimeSeed() {
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

using TypedSets = std::vector<std::pair<std::string, TypedValue>>;

void Store(const TypedSets& sets) {
    for (const auto& [key, value] : sets) StoreProfileValue(key, value);
}

// A race started straight from the command line (there is no menu yet) gets what a level
// button would have stored, wherever the profile holds nothing yet: a circuit race of the
// demo's size (one lap is the stored default already).
void StoreFirstRaceDefaults() {
    if (!engine::PlayerPrefs::HasKey("Race_Type")) engine::PlayerPrefs::SetString("Race_Type", "Circuit");
    if (!engine::PlayerPrefs::HasKey("Opponents_Count")) engine::PlayerPrefs::SetInt("Opponents_Count", kDemoRacers);
}

// A race of computer drivers on a profile of its own, with its result printed as a table.
int RunDemoRace(Options options, const TypedSets& sets, std::uint64_t seed, RunReport& report) {
    auto demoProfile = engine::PreferenceStore::OpenInMemory();
    engine::PlayerPrefs::Use(demoProfile.get());
    engine::PlayerPrefs::SetString("Race_Type", "Circuit");
    engine::PlayerPrefs::SetInt("Race_Laps", 1);
    engine::PlayerPrefs::SetInt("Opponents_Count", kDemoRacers);
    Store(sets);
    options.headless = true;
    options.player = Options::Driver::Ai;
    if (!options.maxSeconds) options.maxSeconds = kDemoSeconds;
    nlohmann::ordered_json result;
    const int status = RunHeadless(options, seed, report, &result);
    PrintResults(result, std::cout);
    return status;
}

} // namespace

int Main(int argc, char** argv) {
    ParseOutcome parsed = ParseCommandLine(argc, argv);
    if (!parsed.options) return parsed.exitCode;
    Options& options = *parsed.options;

    const std::string profilePath = options.profilePath.value_or(engine::UserFolders::DefaultProfilePath());
    if (options.profileAction != ProfileAction::None) return RunProfileCommand(options, profilePath);

    const bool playing = !options.headless;
    if (playing) engine::Log::OpenFile(engine::UserFolders::DefaultLogPath());
    RunReport report; // from here on, every log line and profile write is in the report
    auto store = engine::PreferenceStore::OpenFile(profilePath);
    engine::PlayerPrefs::Use(store.get());
    RegisterGameTypes();
    AddRaceSections(report);

    TypedSets sets;
    for (auto& [key, text] : options.sets) {
        std::string error;
        auto value = ParseProfileValue(key, text, error);
        if (!value) {
            std::cerr << "tolvex: --set " << key << "=" << text << ": " << error << std::endl;
            engine::PlayerPrefs::Use(nullptr);
            return 2;
        }
        sets.emplace_back(key, std::move(*value));
    }
    Store(sets);

    const std::uint64_t seed = options.seed.value_or(TimeSeed());
    engine::Random::InitState(seed);
    std::optional<int> status;
    if (playing) {
        if (DisplayAvailable()) {
            StoreFirstRaceDefaults();
            status = RunWindowed(options);
        }
        else std::cout << "No display found: running a headless demo race instead (--headless asks for it directly)." << std::endl;
        if (!status) status = RunDemoRace(options, sets, seed, report);
    }
    if (!status) status = RunHeadless(options, seed, report);
    engine::PlayerPrefs::Use(nullptr);
    engine::Log::CloseFile();
    return *status;
}

} // namespace tolvex::app
