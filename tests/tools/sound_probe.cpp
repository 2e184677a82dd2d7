// Starts sound and device input the way a windowed run does, plays a note for a few frames and
// quits, so a test can read everything the process printed on a machine with no sound card.
//   sound_probe <assets folder>
#include <cstdio>
#include <memory>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/input/InputModule.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sound_probe <assets folder>\n");
        return 2;
    }
    engine::Resources::SetAssetRoot(argv[1]);
    engine::World world;
    engine::InputModule::Options input;
    input.pollDevices = true;
    world.AddModule(std::make_unique<engine::InputModule>(input));
    auto& sound = world.AddModule(std::make_unique<engine::AudioModule>());
    world.CreateGameObject("Listener").AddComponent<engine::AudioListener>();
    auto& note = world.CreateGameObject("Engine").AddComponent<engine::AudioSource>();
    note.clip = engine::ClipLibrary::Get("EngineLoop");
    note.loop = true;
    note.Play();
    for (int i = 0; i < 10; ++i) world.Frame(1.0 / 60.0);
    std::printf("driver %s\n", sound.driver().c_str());
    return 0;
}
