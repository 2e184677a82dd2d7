/*
 * Turns a sound's name into one shared clip. Get finds the name in a fixed table of generator
 * functions and sample counts, creates the deferred clip on the first request and hands out the
 * same one afterwards.
 */
#include "platform/audio/ClipLibrary.h"

#include <map>
#include <mutex>

#include "platform/audio/ClipSynth.h"

namespace engine {

namespace {

struct Generator {
    AudioClip::Maker make;
    int samples;
};

const std::map<std::string, Generator>& Generators() {
    using namespace ClipSynth;
    static const std::map<std::string, Generator> generators = {
        {"EngineLoop", {&EngineLoop, kLoopSamples}}, {"Skid", {&Skid, kLoopSamples}},
        {"Nitro", {&Nitro, kLoopSamples}},           {"Click", {&Click, kClickSamples}},
        {"Music", {&Music, kMusicSamples}},
    };
    return generators;
}

} // namespace

AudioClipPtr ClipLibrary::Get(const std::string& name) {
    static std::mutex mutex; // scene loading may one day run beside the main loop
    static std::map<std::string, AudioClipPtr> made;
    const auto g = Generators().find(name);
    if (g == Generators().end()) return nullptr;
    std::lock_guard lock(mutex);
    // The slot starts empty for a new name; unknown names have returned already, so they never add
    // one.
    AudioClipPtr& clip = made[name];
    if (!clip) clip = AudioClip::CreateDeferred(name, g->second.samples, g->second.make, ClipSynth::kRate);
    return clip;
}

// Follows the map's sorted order: Click, EngineLoop, Music, Nitro, Skid.
const std::vector<std::string>& ClipLibrary::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, generator] : Generators()) out.push_back(name);
        return out;
    }();
    return names;
}

} // namespace engine
