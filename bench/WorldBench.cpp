// One headless frame of the main loop with 10,000 components that update.
#include <benchmark/benchmark.h>

#include "platform/core/World.h"

namespace {

struct Spinner : engine::Component {
    float angle = 0;
    void Update() override { angle = engine::Mathf::Repeat(angle + 90.0f * engine::Time::deltaTime(), 360.0f); }
};

void BM_HeadlessFrame10000Components(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < 1000; ++i) {
        engine::GameObject& o = world.CreateGameObject("Spinner " + std::to_string(i));
        for (int c = 0; c < 10; ++c) o.AddComponent<Spinner>();
    }
    world.Frame(1.0 / 60.0); // first frame runs Start
    for (auto _ : state) world.Frame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_HeadlessFrame10000Components)->Unit(benchmark::kMicrosecond);

} // namespace
