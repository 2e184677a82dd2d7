#pragma once
// Scenes by name or build index: the scene list the app registers, loading now (at the end of
// the current frame, or at once between frames) or over several frames behind a loading
// screen, and the template store that outlives every scene. A world module: the app adds it
// with World::AddModule, game code reaches it through SceneManager::Get().
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Module.h"
#include "platform/core/Resources.h"
#include "platform/scene/AsyncOperation.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/TemplateStore.h"

namespace engine {

class World;

struct LoadResult {
    std::string error; // empty when the load went through
    explicit operator bool() const { return error.empty(); }
};

class SceneManager final : public Module {
public:
    // Scene files and templates live under `assetRoot`.
    explicit SceneManager(World& world, std::string assetRoot = Resources::AssetRoot());
    ~SceneManager() override;

    // The current world's scene manager, or null when it has none.
    static SceneManager* Get();

    // Appends a scene to the list and returns its build index. `file` is relative to the asset
    // root; by default "scenes/<name>.json".
    int AddScene(const std::string& name, std::string file = {});
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    // The name at `buildIndex`, or "" outside the list.
    const std::string& SceneNameByBuildIndex(int buildIndex) const;
    int BuildIndexOf(std::string_view name) const; // -1 when not listed
    const std::string& activeSceneName() const;
    int activeSceneBuildIndex() const { return BuildIndexOf(activeSceneName()); }

    // Builds the whole scene now; it replaces the current one at the end of this frame (at
    // once between frames). Any fault: one error line, returned too, and the current scene stays.
    LoadResult LoadScene(const std::string& name);
    LoadResult LoadScene(int buildIndex);
    // Starts a load that reads the file in one frame and builds `objectsPerFrame` objects in
    // each frame after, then waits for `allowSceneActivation`. Never null.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

    // The active scene's settings (engine modules read them when the scene is replaced).
    const SceneSettings& settings() const { return settings_; }
    TemplateStore& templates() { return templates_; }
    const std::string& assetRoot() const { return root_; }

    int objectsPerFrame = 200;

    void FrameEnd(World& world) override;

private:
    struct Entry {
        std::string name;
        std::string file;
    };
    struct AsyncLoad {
        std::shared_ptr<AsyncOperation> op;
        std::unique_ptr<SceneLoader> loader;
        std::optional<LoadedScene> ready;
    };

    const Entry* FindEntry(std::string_view name) const;
    std::unique_ptr<SceneLoader> LoaderFor(const Entry& entry);
    std::string Refuse(const std::string& message) const;
    std::string UnknownIndex(int buildIndex) const;
    void DropAsync(const std::string& byScene);
    void ActivatePending();

    World& world_;
    std::string root_;
    TemplateStore templates_;
    std::vector<Entry> scenes_;
    SceneSettings settings_;
    std::optional<LoadedScene> pending_;
    bool activationQueued_ = false;
    bool activating_ = false;
    std::optional<AsyncLoad> async_;
};

} // namespace engine
