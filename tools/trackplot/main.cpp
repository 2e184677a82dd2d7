// Writes a top-down picture of each circuit and prints the table of their facts:
//   trackplot [--assets DIR] [--out DIR] [--size PX] [NAME ...]
// With no names it draws Environment-1 to Environment-10. Exits non-zero when a layout does
// not load or a built circuit has problems, so a broken track is noticed at once.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "TrackPlot.h"
#include "tracks/TrackLayoutFile.h"

int main(int argc, char** argv) {
    std::string assets = TOLVEX_ASSETS_DIR, out = ".";
    int size = 1400;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--assets" || a == "--out" || a == "--size") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (a == "--assets") assets = value;
            else if (a == "--out") out = value;
            else size = std::max(400, std::atoi(value.c_str()));
        } else if (a == "--help" || a == "-h") {
            std::puts("trackplot [--assets DIR] [--out DIR] [--size PX] [NAME ...]");
            return 0;
        } else {
            names.push_back(a);
        }
    }
    if (names.empty())
        for (int i = 1; i <= 10; ++i) names.push_back("Environment-" + std::to_string(i));

    int failures = 0;
    std::puts(trackplot::TableHeader().c_str());
    for (const std::string& name : names) {
        std::string error;
        const auto layout = Tolvex::Tracks::LoadTrackLayout(Tolvex::Tracks::TrackLayoutPath(assets, name), error);
        if (!layout) {
            std::fprintf(stderr, "%s\n", error.c_str());
            ++failures;
            continue;
        }
        const Tolvex::Tracks::TrackModel model = Tolvex::Tracks::BuildTrack(*layout);
        for (const std::string& problem : Tolvex::Tracks::FindProblems(model)) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            ++failures;
        }
        const std::string path = out + "/" + name + ".png";
        if (!trackplot::PlotTrack(model, size).WritePng(path)) {
            std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
            ++failures;
        }
        std::puts(trackplot::TableRow(model).c_str());
    }
    return failures == 0 ? 0 : 1;
}
