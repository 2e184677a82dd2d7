#pragma once
// Builds a scene file into detached trees, at once or a slice at a time. The world is never
// touched here: the caller hands the finished roots to World::ReplaceScene. A fault anywhere
// in the file (or in a template it uses) discards everything built so far and is reported as
// one message naming the file, the object path and the field.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/scene/SceneSettings.h"

namespace engine {

class TemplateStore;

struct LoadedScene {
    std::string name;
    SceneSettings settings;
    std::vector<std::unique_ptr<GameObject>> roots;
};

class SceneLoader {
public:
    // `display` names the file in messages (default: `path`). The scene's name is `sceneName`,
    // else the file's "scene" value, else the file name without its extension.
    SceneLoader(TemplateStore& templates, std::string path, std::string display = {}, std::string sceneName = {});
    ~SceneLoader();
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    // One slice of the work: reading and parsing the file, or building up to `objectBudget`
    // objects, or resolving the references. True once finished, well or not.
    bool Step(int objectBudget);
    // All of the remaining work; true when the scene was built.
    bool Run();

    bool done() const { return phase_ == Phase::Done || phase_ == Phase::Failed; }
    bool failed() const { return phase_ == Phase::Failed; }
    const std::string& error() const { return error_; }
    // Share of the work done so far, 0 to 1.
    float progress() const;
    // The built scene, after a successful load; the templates it brought in join the store.
    LoadedScene Take();

    // Builds `path` at once. On failure logs the one error line, puts it in *error and returns
    // nothing.
    static std::optional<LoadedScene> Load(TemplateStore& templates, const std::string& path,
                                           std::string* error = nullptr);

private:
    enum class Phase { Read, Build, Resolve, Done, Failed };
    struct Work;
    void Open();

    std::string path_;
    std::string display_;
    std::string sceneName_;
    Phase phase_ = Phase::Read;
    std::string error_;
    std::size_t total_ = 0;
    std::unique_ptr<Work> work_;
    SceneSettings settings_;
};

} // namespace engine
