#pragma once
// Scenes by name: the list of scenes the game ships (by build index), loading now or in the
// background behind an activation gate, and the settings of the active scene.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Module.h"
#include "platform/scene/SceneLoader.h"

namespace engine {

class World;

// A scene loading over several frames. `progress` climbs to 0.9 while the scene is built and
// waits there until `allowSceneActivation` is true; it is 1 and `isDone` once the scene is live.
struct AsyncOperation {
    float progress = 0.0f;
    bool isDone = false;
    bool allowSceneActivation = true;
    bool failed = false;
};

class SceneManager : public Module {
public:
    explicit SceneManager(std::string assetRoot);

    static SceneManager* Current(); // of the current world

    SceneLoader& loader() { return loader_; }
    void SetBuildScenes(std::vector<std::string> names) { buildScenes_ = std::move(names); }
    int sceneCount() const { return static_cast<int>(buildScenes_.size()); }
    const std::vector<std::string>& buildScenes() const { return buildScenes_; }

    // Builds the scene now and swaps it in at the end of the frame (at once between frames).
    // False, with one error line, when the scene cannot be built; the current scene stays.
    bool LoadScene(const std::string& name);
    bool LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

    const std::string& activeSceneName() const;
    const nlohmann::json& activeSceneSettings() const { return settings_; }

    void BeginFrame(World& world) override;

private:
    struct Pending {
        std::string name;
        std::shared_ptr<AsyncOperation> op;
        int stage = 0;
        std::optional<BuiltScene> built;
    };
    std::optional<BuiltScene> Build(const std::string& name);
    void Activate(World& world, BuiltScene scene);

    SceneLoader loader_;
    std::vector<std::string> buildScenes_;
    std::vector<Pending> pending_;
    nlohmann::json settings_ = nlohmann::json::object();
};

} // namespace engine
