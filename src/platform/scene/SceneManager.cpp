/*
 * Runs two ways of loading a scene that meet in pending_. LoadScene builds the scene in one go,
 * while LoadSceneAsync leaves a loader in async_ for FrameEnd to advance one step per frame.
 * ActivatePending then hands the finished roots to the world. One async load exists at a time, and
 * a later successful LoadScene or accepted LoadSceneAsync cancels it. Failures are logged and
 * returned as text, and leave the active scene in place.
 */
#include "platform/scene/SceneManager.h"

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace engine {

SceneManager::SceneManager(World& world, std::string assetRoot)
    : world_(world), root_(std::move(assetRoot)), templates_(root_) {}

SceneManager::~SceneManager() = default;

SceneManager* SceneManager::Get() {
    World* w = World::Current();
    return w ? w->GetModule<SceneManager>() : nullptr;
}

// The build index is the position in the list: the first scene added gets 0. A name "garage"
// without a file maps to "scenes/garage.json".
int SceneManager::AddScene(const std::string& name, std::string file) {
    scenes_.push_back({name, file.empty() ? "scenes/" + name + ".json" : std::move(file)});
    return sceneCount() - 1;
}

const std::string& SceneManager::SceneNameByBuildIndex(int buildIndex) const {
    // The function returns a reference, so the out-of-range answer needs a string that outlives
    // the call.
    static const std::string none;
    return buildIndex >= 0 && buildIndex < sceneCount() ? scenes_[static_cast<std::size_t>(buildIndex)].name : none;
}

// If a name is listed twice the lower index wins, so the later entry can be reached only by
// SceneNameByBuildIndex, not by a load.
int SceneManager::BuildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) return static_cast<int>(i);
    return -1;
}

const std::string& SceneManager::activeSceneName() const { return world_.activeSceneName(); }

const SceneManager::Entry* SceneManager::FindEntry(std::string_view name) const {
    const int i = BuildIndexOf(name);
    return i < 0 ? nullptr : &scenes_[static_cast<std::size_t>(i)];
}

std::unique_ptr<SceneLoader> SceneManager::LoaderFor(const Entry& entry) {
    return std::make_unique<SceneLoader>(templates_, (std::filesystem::path(root_) / entry.file).string(), entry.file,
                                         entry.name);
}

std::string SceneManager::Refuse(const std::string& message) const {
    Log::Error(message);
    return message;
}

std::string SceneManager::UnknownIndex(int buildIndex) const {
    return Refuse("Scene with build index " + std::to_string(buildIndex) + " not loaded: the scene list has " +
                  std::to_string(sceneCount()) + " scenes");
}

LoadResult SceneManager::LoadScene(int buildIndex) {
    const std::string& name = SceneNameByBuildIndex(buildIndex);
    if (name.empty()) return {UnknownIndex(buildIndex)};
    return LoadScene(std::string(name));
}

LoadResult SceneManager::LoadScene(const std::string& name) {
    const Entry* entry = FindEntry(name);
    if (!entry) return {Refuse("Scene \"" + name + "\" not loaded: it is not in the scene list")};
    std::unique_ptr<SceneLoader> loader = LoaderFor(*entry);
    // Returning before DropAsync means a scene that fails to build leaves a running async load
    // undisturbed.
    if (!loader->Run()) return {Refuse("Scene \"" + name + "\" not loaded: " + loader->error())};
    DropAsync(name);
    // A second request in the same frame replaces the first before either wakes.
    pending_ = loader->Take();
    if (!world_.inFrame()) {
        ActivatePending();
    } else if (!activationQueued_) {
        // One callback serves every request made until it runs. The flag is cleared before
        // activating, so a scene that loads another while waking can queue again; if the loop in
        // ActivatePending has already taken that scene, the later callback finds nothing pending.
        activationQueued_ = true;
        world_.AtEndOfFrame([this] {
            activationQueued_ = false;
            ActivatePending();
        });
    }
    return {};
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    const std::string& name = SceneNameByBuildIndex(buildIndex);
    if (!name.empty()) return LoadSceneAsync(std::string(name));
    // Callers get an operation that is already done and carries the error, so they can wait on it
    // like any other.
    auto op = std::make_shared<AsyncOperation>();
    op->error = UnknownIndex(buildIndex);
    op->isDone = true;
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    const Entry* entry = FindEntry(name);
    if (!entry) {
        op->error = Refuse("Scene \"" + name + "\" not loaded: it is not in the scene list");
        op->isDone = true;
        return op;
    }
    DropAsync(name);
    async_ = AsyncLoad{op, LoaderFor(*entry), std::nullopt};
    return op;
}

// Marks the displaced operation done with an error, so code polling isDone does not wait forever.
// async_ is reset last because op refers to the operation through it.
void SceneManager::DropAsync(const std::string& byScene) {
    if (!async_) return;
    AsyncOperation& op = *async_->op;
    op.error = "Scene \"" + op.sceneName + "\" not loaded: scene \"" + byScene + "\" was asked for after it";
    op.isDone = true;
    Log::Warning(op.error);
    async_.reset();
}

void SceneManager::FrameEnd(World&) {
    if (!async_) return;
    AsyncLoad& a = *async_;
    if (!a.ready) {
        a.loader->Step(objectsPerFrame);
        if (a.loader->failed()) {
            // The message is copied out first, since resetting async_ destroys the loader that
            // holds it.
            a.op->error = Refuse("Scene \"" + a.op->sceneName + "\" not loaded: " + a.loader->error());
            a.op->isDone = true;
            async_.reset();
            return;
        }
        if (!a.loader->done()) {
            // Building fills the first 0.9 of the bar: a loader at 0.5 shows 0.45. The rest waits
            // for activation.
            a.op->progress = 0.9f * a.loader->progress();
            return;
        }
        // Taking the scene commits its templates, even if activation is held back or the load is
        // dropped later.
        a.ready = a.loader->Take();
        a.loader.reset();
        a.op->progress = 0.9f;
    }
    if (!a.op->allowSceneActivation) return;
    // a refers into async_, so the operation is kept separately. async_ is emptied before
    // activation so that a load started by the waking scene is not wiped out afterwards.
    std::shared_ptr<AsyncOperation> op = a.op;
    pending_ = std::move(*a.ready);
    async_.reset();
    ActivatePending();
    op->progress = 1.0f;
    op->isDone = true;
}

void SceneManager::ActivatePending() {
    // A scene that loads another while it wakes (a start scene moving straight on) gets its
    // turn after the current replacement has finished.
    if (activating_) return;
    activating_ = true;
    while (pending_) {
        LoadedScene scene = std::move(*pending_);
        // Emptied before the replacement, so a request made while the scene wakes lands in
        // pending_ and the loop picks it up.
        pending_.reset();
        // Set before ReplaceScene, so modules that read settings() during the replacement see the
        // new scene's values.
        settings_ = scene.settings;
        world_.ReplaceScene(std::move(scene.name), std::move(scene.roots));
    }
    activating_ = false;
}

} // namespace engine
