#include <benchmark/benchmark.h>

#include <string>

#include "tracks/TrackLayoutFile.h"
#include "tracks/TrackModel.h"

namespace {

Tolvex::Tracks::TrackLayout Layout(int number) {
    std::string error;
    auto layout = Tolvex::Tracks::LoadTrackLayout(
        Tolvex::Tracks::TrackLayoutPath(TOLVEX_ASSETS_DIR, "Environment-" + std::to_string(number)), error);
    return layout ? *layout : Tolvex::Tracks::TrackLayout{};
}

// The whole circuit as a race scene builds it in its Awake: this time is part of the scene's
// load. Environment-1 is the smallest flat circuit, 7 the hilly one with the largest height
// field, 10 the longest lap.
void BM_BuildTrack(benchmark::State& state) {
    const auto layout = Layout(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto model = Tolvex::Tracks::BuildTrack(layout);
        benchmark::DoNotOptimize(model.placements.routeNodes.data());
    }
}
BENCHMARK(BM_BuildTrack)->Arg(1)->Arg(7)->Arg(10)->Unit(benchmark::kMillisecond);

// The checks a tool or a test runs over a built circuit.
void BM_FindProblems(benchmark::State& state) {
    const auto model = Tolvex::Tracks::BuildTrack(Layout(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(Tolvex::Tracks::FindProblems(model).size());
}
BENCHMARK(BM_FindProblems)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace
