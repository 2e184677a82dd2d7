#pragma once
// The `tolvex` command line: options of a run and the profile subcommands.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolvex::app {

enum class ProfileAction { None, List, Get, Set, Reset };

struct Options {
    bool headless = false;
    std::optional<std::string> scene;
    std::optional<std::uint64_t> seed;
    std::optional<std::string> profilePath;
    std::vector<std::pair<std::string, std::string>> sets; // --set KEY=VALUE, in order
    std::optional<double> maxSeconds;
    std::optional<std::string> reportPath; // "-" for standard output
    // Windowed runs: save the frame drawn once `screenshotAt` seconds of real time have passed.
    std::optional<std::string> screenshotPath;
    double screenshotAt = 0.0;
    // Windowed runs: print where the frame time went (input, logic, physics, drawing) at the end.
    bool frameStats = false;
    // Who drives the player's car in a headless run: nobody (idle), the same computer driver
    // as the opponents (ai), or timed keys and axes from a file (script:FILE).
    enum class Driver { Idle, Ai, Script } player = Driver::Idle;
    // Timed keys and axes: the driving of --player script:FILE, or with --input-script FILE
    // presses on top of whoever drives (a camera switch in a scripted screenshot run, say).
    std::optional<std::string> playerScript;
    // Overrides the race's computer-driver difficulty after the race preferences load.
    std::optional<std::string> aiDifficulty;

    ProfileAction profileAction = ProfileAction::None;
    std::string profileKey;
    std::string profileValue;
};

struct ParseOutcome {
    std::optional<Options> options; // empty when the program should exit now
    int exitCode = 0;
};

// Parses argv. On --help prints the help and asks for exit 0; on an unknown option or a
// malformed value prints one line to standard error and asks for exit 2.
ParseOutcome ParseCommandLine(int argc, const char* const* argv);

} // namespace tolvex::app
