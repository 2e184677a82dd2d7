#pragma once
// The ears of the scene, on the active camera: sources are placed relative to its position and
// its right-hand side. `volume` is the master volume the sound settings set.
#include <vector>

#include "platform/audio/UnitFloat.h"
#include "platform/core/Component.h"

namespace engine {

class World;

class AudioListener : public Component {
public:
    static UnitFloat volume; // applied to everything

    // The listener that hears `world`: the first enabled one on an active object, or null.
    static AudioListener* Current(const World& world);

    ~AudioListener() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    static std::vector<AudioListener*>& Enabled();
};

} // namespace engine
