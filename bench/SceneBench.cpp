// Loading a scene of 5,000 objects, each with a component of a few fields and a reference.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/scene/SceneLoader.h"

namespace {

struct Marker : engine::Component {
    int index = 0;
    float weight = 0;
    std::string label;
    engine::Vector3 offset{0, 0, 0};
    engine::Ref<engine::GameObject> next;
};

std::string BigScene(int count) {
    nlohmann::json objects = nlohmann::json::array();
    nlohmann::json group = {{"name", "Group"}, {"children", nlohmann::json::array()}};
    for (int i = 0; i < count - 1; ++i) {
        group["children"].push_back(
            {{"name", "Node " + std::to_string(i)},
             {"position", {i * 1.0, 0.0, i * 2.0}},
             {"rotation", {0.0, i % 360, 0.0}},
             {"components",
              {{{"type", "Bench.Marker"},
                {"fields",
                 {{"index", i},
                  {"weight", i * 0.5},
                  {"label", "node"},
                  {"offset", {0.0, 1.0, 0.0}},
                  {"next", "Group/Node " + std::to_string((i + 1) % (count - 1))}}}}}}});
    }
    objects.push_back(group);
    return nlohmann::json{{"scene", "Bench"}, {"objects", objects}}.dump();
}

void BM_SceneLoad5000Objects(benchmark::State& state) {
    engine::Registry::Get()
        .Component<Marker>("Bench.Marker")
        .Field("index", &Marker::index)
        .Field("weight", &Marker::weight)
        .Field("label", &Marker::label)
        .Field("offset", &Marker::offset)
        .Field("next", &Marker::next);
    const std::string text = BigScene(5000);
    engine::SceneLoader loader(".");
    engine::World world;
    for (auto _ : state) {
        std::string error;
        auto scene = loader.LoadSceneText(text, "bench.json", error);
        if (!scene) state.SkipWithError(error.c_str());
        world.ReplaceScene("Bench", std::move(scene->roots)); // into the world, awake
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_SceneLoad5000Objects)->Unit(benchmark::kMillisecond);

} // namespace
