#pragma once
// A scene load spread over frames, as a loading screen watches it.
#include <string>

namespace engine {

struct AsyncOperation {
    std::string sceneName;
    // 0 to 0.9 while loading; it stays at 0.9 while activation is held back, and is 1 once the
    // new scene is active.
    float progress = 0.0f;
    // The gate: a loaded scene replaces the current one only while this is true.
    bool allowSceneActivation = true;
    // True once the scene is active, or once the load has failed (`error` then says why and
    // the current scene stays).
    bool isDone = false;
    std::string error;
};

} // namespace engine
