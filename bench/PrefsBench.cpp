#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/prefs/PreferenceStore.h"

namespace {

// A profile file in a fresh temp folder, removed afterwards.
struct BenchProfile {
    BenchProfile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolvex-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? pattern : std::filesystem::temp_directory_path().string();
        store = engine::PreferenceStore::OpenFile(folder + "/profile.db");
        // A played-in profile: a few hundred keys, as the garage leaves behind.
        for (int i = 0; i < 300; ++i) store->SetInt("VehicleLevelcarSpeedLevelText" + std::to_string(i), i);
    }
    ~BenchProfile() {
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string folder;
    std::unique_ptr<engine::PreferenceStore> store;
};

// One durable write, as a reward payout or a fuel change makes; the automatic checkpoints it
// triggers now and then are part of the average.
void BM_PrefsSetInt(benchmark::State& state) {
    BenchProfile profile;
    int coins = 0;
    for (auto _ : state) benchmark::DoNotOptimize(profile.store->SetInt("TotalCoins", ++coins));
}
BENCHMARK(BM_PrefsSetInt);

void BM_PrefsGetInt(benchmark::State& state) {
    BenchProfile profile;
    profile.store->SetInt("TotalCoins", 500);
    for (auto _ : state) benchmark::DoNotOptimize(profile.store->GetInt("TotalCoins"));
}
BENCHMARK(BM_PrefsGetInt);

} // namespace
