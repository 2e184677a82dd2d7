#include "platform/audio/AudioListener.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace engine {

UnitFloat AudioListener::volume = 1.0f;

std::vector<AudioListener*>& AudioListener::Enabled() {
    static std::vector<AudioListener*> list;
    return list;
}

AudioListener* AudioListener::Current(const World& world) {
    for (AudioListener* l : Enabled())
        if (l->gameObject().world() == &world && l->isActiveAndEnabled()) return l;
    return nullptr;
}

// Also here: a component can go without OnDisable when its world is torn down mid-frame.
AudioListener::~AudioListener() { std::erase(Enabled(), this); }

void AudioListener::OnEnable() { Enabled().push_back(this); }

void AudioListener::OnDisable() { std::erase(Enabled(), this); }

} // namespace engine
