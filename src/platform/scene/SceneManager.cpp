#include "platform/scene/SceneManager.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace engine {
namespace {
bool PlainSceneName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}
} // namespace

SceneManager::SceneManager(std::string assetRoot) : loader_(std::move(assetRoot)) {}

SceneManager* SceneManager::Current() {
    World* w = World::Current();
    return w ? w->GetModule<SceneManager>() : nullptr;
}

const std::string& SceneManager::activeSceneName() const {
    static const std::string none;
    World* w = World::Current();
    return w ? w->activeSceneName() : none;
}

std::optional<BuiltScene> SceneManager::Build(const std::string& name) {
    if (!PlainSceneName(name)) {
        Log::Error("Scene '" + name + "' is not a scene name");
        return std::nullopt;
    }
    std::string error;
    auto scene = loader_.LoadScene("scenes/" + name + ".json", error);
    if (!scene) {
        Log::Error("Scene '" + name + "' could not be loaded: " + error);
        return std::nullopt;
    }
    scene->name = name;
    return scene;
}

void SceneManager::Activate(World& world, BuiltScene scene) {
    auto shared = std::make_shared<BuiltScene>(std::move(scene));
    world.AtEndOfFrame([this, &world, shared] {
        settings_ = shared->settings;
        world.ReplaceScene(shared->name, std::move(shared->roots));
        Log::Info("Scene '" + shared->name + "' loaded");
    });
}

bool SceneManager::LoadScene(const std::string& name) {
    World* w = World::Current();
    if (!w) return false;
    auto scene = Build(name);
    if (!scene) return false;
    Activate(*w, std::move(*scene));
    return true;
}

bool SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        Log::Error("There is no scene with build index " + std::to_string(buildIndex));
        return false;
    }
    return LoadScene(buildScenes_[static_cast<std::size_t>(buildIndex)]);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    pending_.push_back({name, op, 0, std::nullopt});
    return op;
}

void SceneManager::BeginFrame(World& world) {
    // One step per frame, so that a loading screen sees the progress move.
    for (auto it = pending_.begin(); it != pending_.end();) {
        Pending& p = *it;
        if (p.stage == 0) {
            p.op->progress = 0.1f;
            p.stage = 1;
        } else if (p.stage == 1) {
            p.built = Build(p.name);
            if (!p.built) {
                p.op->failed = true;
                p.op->isDone = true;
                it = pending_.erase(it);
                continue;
            }
            p.op->progress = 0.9f;
            p.stage = 2;
        } else if (p.op->allowSceneActivation) {
            auto op = p.op;
            Activate(world, std::move(*p.built));
            world.AtEndOfFrame([op] {
                op->progress = 1.0f;
                op->isDone = true;
            });
            it = pending_.erase(it);
            continue;
        }
        ++it;
    }
}

} // namespace engine
