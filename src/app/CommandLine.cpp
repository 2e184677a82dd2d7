/*
 * Turns argv into an Options value, or into an exit status when the program should stop. CLI11
 * writes plain options straight into the fields of `o`, while options that need interpreting land
 * in local strings and are converted once the parse has succeeded. The two helpers serve both
 * stages: as checks during the parse, where they can still refuse a value with a message, and as
 * converters afterwards, where their result needs no second test. Profile subcommands only record
 * the chosen action, and every failure leaves with status 2.
 */
#include "app/CommandLine.h"

#include <cstdio>

#include <CLI/CLI.hpp>

namespace tolvex::app {
namespace {

// CLI11 reports "The following argument was not expected: ..." plus a hint line; the game
// says one line and leaves the hint to --help.
std::string OneLine(const CLI::App*, const CLI::Error& e) { return std::string("tolvex: ") + e.what() + "\n"; }

// Splits at the first '=', so "a=b=c" gives the key "a" and the value "b=c", and "a=" gives an
// empty value. Text without '=' or with an empty key is refused and leaves `out` untouched.
bool SplitAssignment(const std::string& text, std::pair<std::string, std::string>& out) {
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    out = {text.substr(0, eq), text.substr(eq + 1)};
    return true;
}

// "WIDTHxHEIGHT" within what a window can sensibly be; `w` and `h` are set only when it is.
bool ParseWindowSize(const std::string& text, int& w, int& h) {
    int width = 0, height = 0;
    char x = 0, rest = 0;
    // The fourth conversion exists to catch trailing text: "1280x720" fills three fields and
    // passes, "1280x720p" fills four and "1280" only one, so both are refused.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || x != 'x') return false;
    if (width < 320 || height < 240 || width > 7680 || height > 4320) return false;
    w = width;
    h = height;
    return true;
}

} // namespace

ParseOutcome ParseCommandLine(int argc, const char* const* argv) {
    Options o;
    CLI::App app{"Tolvex Racing: one car against computer-driven opponents on closed circuits.", "tolvex"};
    app.failure_message(OneLine);

    app.add_flag("--headless", o.headless, "Run without a window or sound, as fast as the CPU allows");
    app.add_option("--scene", o.scene, "Load this scene first instead of the start scene (e.g. Environment-1)")
        ->type_name("NAME");
    app.add_option("--seed", o.seed, "Seed of the run's random generator")->type_name("N");
    app.add_option("--profile", o.profilePath, "Profile database to use instead of the one in the user's data folder")
        ->type_name("PATH");
    std::vector<std::string> sets;
    // A vector option would otherwise take several words after one --set; with extra arguments
    // off, each --set takes exactly one and has to be repeated for the next.
    app.add_option("--set", sets, "Write KEY=VALUE to the profile before the first scene loads (repeatable)")
        ->type_name("KEY=VALUE")
        ->allow_extra_args(false)
        ->check([](const std::string& s) {
            std::pair<std::string, std::string> kv;
            // For a CLI11 check an empty string means accepted and any other text is the error
            // message. The pair is thrown away here and split again after the parse.
            return SplitAssignment(s, kv) ? std::string{} : "--set expects KEY=VALUE, got '" + s + "'";
        });
    app.add_option("--max-seconds", o.maxSeconds, "Stop cleanly after this many simulated seconds (headless runs stop after 600 by default)")
        ->type_name("S")
        ->check(CLI::PositiveNumber);
    app.add_option("--report", o.reportPath, "Write the run's JSON report to FILE at the end ('-' for standard output)")
        ->type_name("FILE");
    app.add_option("--screenshot", o.screenshotPath, "Save a PNG of the window to FILE (windowed runs)")->type_name("FILE");
    app.add_option("--screenshot-at", o.screenshotAt, "Take the --screenshot after this many seconds (default: the first frame)")
        ->type_name("SECONDS")
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--frame-stats", o.frameStats,
                 "Print the mean frame time at the end of a windowed run, split into input, logic, physics and drawing");
    std::string windowSize;
    app.add_option("--window-size", windowSize, "Size of the game window in pixels (default 1280x720)")
        ->type_name("WxH")
        ->check([](const std::string& s) {
            int w = 0, h = 0;
            if (ParseWindowSize(s, w, h)) return std::string{};
            return "--window-size expects WIDTHxHEIGHT between 320x240 and 7680x4320, got '" + s + "'";
        });
    std::string player;
    app.add_option("--player", player,
                   "Who drives the player's car: idle (nobody, the default), ai (the opponents' driver) or "
                   "script:FILE (timed keys and axes, docs/input-script.md)")
        ->type_name("WHO")
        ->check([](const std::string& s) {
            // "script:" is 7 characters long, so the size test demands at least one character of
            // path after it.
            if (s == "idle" || s == "ai" || (s.rfind("script:", 0) == 0 && s.size() > 7)) return std::string{};
            return "--player expects idle, ai or script:FILE, got '" + s + "'";
        });
    std::optional<std::string> inputScript;
    app.add_option("--input-script", inputScript,
                   "Timed keys and axes from FILE (docs/input-script.md) pressed whoever drives, e.g. with --player ai")
        ->type_name("FILE");
    app.add_option("--ai-difficulty", o.aiDifficulty, "Difficulty of the computer drivers: Custom, Easy, Meduim or Hard")
        ->type_name("NAME")
        ->check(CLI::IsMember({"Custom", "Easy", "Meduim", "Hard"}));
    CLI::App* profile = app.add_subcommand("profile", "Read or change the stored profile");
    // Exactly one subcommand is required, so a bare `profile` is a parse error, which the handler
    // below words itself. It also means that get and set can share `profileKey`.
    profile->require_subcommand(1);
    profile->add_subcommand("list", "Print every stored key with its kind and value")->callback([&] {
        o.profileAction = ProfileAction::List;
    });
    CLI::App* get = profile->add_subcommand("get", "Print a key's stored value, or its default when absent");
    get->add_option("KEY", o.profileKey)->required();
    get->callback([&] { o.profileAction = ProfileAction::Get; });
    CLI::App* set = profile->add_subcommand("set", "Store a value under a key, typed by the key table");
    set->add_option("KEY", o.profileKey)->required();
    set->add_option("VALUE", o.profileValue)->required();
    set->callback([&] { o.profileAction = ProfileAction::Set; });
    profile->add_subcommand("reset", "Delete every stored key: a fresh profile")->callback([&] {
        o.profileAction = ProfileAction::Reset;
    });

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A help request also arrives as a ParseError, but with exit code 0, so it must not be
        // taken for a bad profile command.
        if (e.get_exit_code() != 0 && profile->parsed() && profile->get_subcommands().empty()) {
            std::string word;
            // The loop stops one short of the end so that argv[i + 1] exists. With `tolvex profile
            // lst` the word is "lst"; with `profile` as the last argument it stays empty and the
            // other message is used.
            for (int i = 1; i + 1 < argc; ++i)
                if (std::string(argv[i]) == "profile") word = argv[i + 1];
            if (word.empty()) std::fprintf(stderr, "tolvex: profile needs a command: list, get, set or reset\n");
            else std::fprintf(stderr, "tolvex: unknown profile command '%s' (list, get, set or reset)\n", word.c_str());
            return {std::nullopt, 2};
        }
        // exit() prints the help or the one-line error and returns CLI11's own code, which is
        // reduced here to 0 or 2.
        const int code = app.exit(e);
        return {std::nullopt, code == 0 ? 0 : 2};
    }
    // The check has already accepted this text, so the result can be ignored. Without the option
    // both fields keep their initial values.
    if (!windowSize.empty()) ParseWindowSize(windowSize, o.windowWidth, o.windowHeight);
    // "idle" and a missing option need no branch, because Driver::Idle is the field's default.
    if (player == "ai") o.player = Options::Driver::Ai;
    if (player.rfind("script:", 0) == 0) {
        o.player = Options::Driver::Script;
        o.playerScript = player.substr(7);
    }
    // Both options fill `playerScript`, so giving both is refused instead of letting one replace
    // the other. `player` is not changed here: `--player ai --input-script FILE` leaves the car to
    // the computer driver and adds the keys.
    if (inputScript) {
        if (o.playerScript) {
            std::fprintf(stderr, "tolvex: --input-script and --player script:FILE both give the input; use one\n");
            return {std::nullopt, 2};
        }
        o.playerScript = inputScript;
    }
    // Order and duplicates are kept as given. The split cannot fail, since each text passed the
    // same function during the parse.
    for (auto& s : sets) {
        std::pair<std::string, std::string> kv;
        SplitAssignment(s, kv);
        o.sets.push_back(std::move(kv));
    }
    return {std::move(o), 0};
}

} // namespace tolvex::app
