/*
 * Measures how long a large JSON scene takes to become live objects, first through the loader
 * alone and then as a full scene change in a world. Both benchmarks read the same generated file,
 * which is written to a temp folder on first use and removed when the program exits. Creating that
 * file also registers the component type its objects name, so File() has to be called before
 * anything is loaded.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"

namespace {

using namespace engine;

// Its fields cover different kinds of value: whole number, float, string, vector and object
// reference.
struct BenchItem : Component {
    int count = 0;
    float speed = 0.0f;
    std::string label;
    Vector3 offset{0, 0, 0};
    Ref<GameObject> next;
};

// A race-scene-sized file: 50 groups of 100 objects (5,000 in all), each with a component of
// five fields, one of them a reference to its neighbour.
struct SceneFile {
    SceneFile() {
        // The type and field names must match those written to the JSON below, or the loader could
        // not pair them.
        Registry::Get()
            .Component<BenchItem>("Bench.Item")
            .Field("count", &BenchItem::count)
            .Field("speed", &BenchItem::speed)
            .Field("label", &BenchItem::label)
            .Field("offset", &BenchItem::offset)
            .Field("next", &BenchItem::next);
        // The process id in the name keeps two runs at the same time from sharing a folder.
        folder = std::filesystem::temp_directory_path() / ("tolvex-scene-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "scenes");
        // The stream closes when the constructor ends, so the file is fully written before a
        // benchmark opens it.
        std::ofstream out(folder / "scenes" / "Big.json");
        out << "{\"scene\": \"Big\", \"objects\": [";
        for (int g = 0; g < 50; ++g) {
            out << (g ? "," : "") << "{\"name\": \"Group " << g << "\", \"children\": [";
            // 99 items and the group object itself make 100 objects, and 50 groups make 5,000.
            for (int i = 0; i < 99; ++i) {
                // Each item refers to the next by its path, so item 7 of group 3 holds "Group
                // 3/Item 8". The last one, item 98, has no follower and gets null.
                const std::string next = i < 98 ? "\"Group " + std::to_string(g) + "/Item " + std::to_string(i + 1) + "\"" : "null";
                out << (i ? "," : "") << "{\"name\": \"Item " << i << "\", \"position\": [" << i << ", 0, " << g
                    << "], \"components\": [{\"type\": \"Bench.Item\", \"fields\": {\"count\": " << i
                    << ", \"speed\": 1.5, \"label\": \"item\", \"offset\": [0, 1, 0], \"next\": " << next << "}}]}";
            }
            out << "]}";
        }
        out << "]}";
    }
    ~SceneFile() {
        // With an error code, remove_all reports a file system failure instead of throwing it out
        // of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
};

// The static is built on the first call and shared from then on, so the file is written and the
// type registered once per run.
SceneFile& File() {
    static SceneFile file;
    return file;
}

// Read, parse, build and resolve: the work a loading screen hides.
void BM_SceneBuild5000Objects(benchmark::State& state) {
    SceneFile& file = File();
    // The template store lives outside the loop, so the iterations share it, while each one gets a
    // new loader.
    TemplateStore templates(file.folder.string());
    const std::string path = (file.folder / "scenes" / "Big.json").string();
    for (auto _ : state) {
        SceneLoader loader(templates, path);
        if (!loader.Run()) state.SkipWithError(loader.error().c_str());
        LoadedScene scene = loader.Take();
        benchmark::DoNotOptimize(scene.roots.data());
        // Destroying the 5,000 objects is kept out of the time, which then covers building only.
        state.PauseTiming();
        scene.roots.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_SceneBuild5000Objects)->Unit(benchmark::kMillisecond);

// The whole scene change: build, destroy the previous copy of the scene, wake the new one.
void BM_SceneLoadIntoWorld5000Objects(benchmark::State& state) {
    SceneFile& file = File();
    World world;
    SceneManager& scenes = world.AddModule(std::make_unique<SceneManager>(world, file.folder.string()));
    scenes.AddScene("Big");
    // The world outlives the iterations, so from the second one on each load also has to replace
    // the copy left by the one before.
    for (auto _ : state)
        if (!scenes.LoadScene("Big")) state.SkipWithError("load failed");
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_SceneLoadIntoWorld5000Objects)->Unit(benchmark::kMillisecond);

} // namespace
