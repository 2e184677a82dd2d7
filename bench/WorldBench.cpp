#include <benchmark/benchmark.h>

#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace {

using namespace engine;

struct Spinner : Component {
    float angle = 0.0f;
    float speed = 90.0f;
    void Update() override {
        angle += speed * Time::deltaTime();
        if (angle >= 360.0f) angle -= 360.0f;
    }
};

// One headless frame with 10,000 updating components, one per object.
void BM_WorldFrame10000Updates(benchmark::State& state) {
    World world;
    for (int i = 0; i < 10000; ++i) world.CreateGameObject("Spinner").AddComponent<Spinner>().speed = static_cast<float>(i % 360);
    world.Frame(1.0 / 60.0); // the first frame runs every Start
    for (auto _ : state) world.Frame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_WorldFrame10000Updates)->Unit(benchmark::kMicrosecond);

} // namespace
