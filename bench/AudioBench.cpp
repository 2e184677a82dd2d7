// The device thread's work: one 1024-frame block with 8 cars' engine, skid and nitro voices
// (24 looping, pitched, placed voices), against its real-time budget of 23 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/ClipLibrary.h"
#include "platform/audio/Mixer.h"

namespace {

void BM_MixBlock24Voices(benchmark::State& state) {
    engine::Mixer mixer;
    const char* clips[] = {"EngineLoop", "Skid", "Nitro"};
    for (std::uint32_t v = 0; v < 24; ++v)
        mixer.Play(v + 1, engine::ClipLibrary::Get(clips[v % 3]), true, 0.0,
                   engine::VoiceParams{0.3f, 0.2f, 1.0f + 0.05f * static_cast<float>(v)}, false);
    std::vector<float> block(2 * 1024);
    for (auto _ : state) {
        mixer.Mix(block.data(), 1024);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixBlock24Voices);

} // namespace
