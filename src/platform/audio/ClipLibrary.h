#pragma once
// The game's own sounds by name: "EngineLoop", "Skid", "Nitro", "Click" and "Music". Each is
// synthesised the first time it is asked for and shared from then on.
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace engine {

class ClipLibrary {
public:
    // Null for a name it does not know.
    static AudioClipPtr Get(const std::string& name);
    static const std::vector<std::string>& Names();
};

} // namespace engine
