/*
 * Turns a scene file into detached object trees in phases: Read, Build, Resolve, then Done. Step
 * does one phase per call, or one slice of Build, and Run repeats it to the end. Faults thrown
 * inside a step are caught there, stored in error_, and drop the whole Work, so document, staged
 * templates and built objects go together. Take hands the result over once and only then commits
 * the templates to the store.
 */
#include "platform/scene/SceneLoader.h"

#include <climits>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/scene/FileBuilder.h"
#include "platform/scene/SceneJson.h"
#include "platform/scene/TemplateStore.h"

namespace engine {

// Members are destroyed in reverse order, so the builder goes before the session it was given and
// before the document its roots were queued from.
struct SceneLoader::Work {
    explicit Work(TemplateStore& store, const std::string& display) : session(store), builder(session, display) {}
    Json doc;
    TemplateSession session;
    FileBuilder builder;
};

SceneLoader::SceneLoader(TemplateStore& templates, std::string path, std::string display, std::string sceneName)
    : path_(std::move(path)), display_(display.empty() ? path_ : std::move(display)), sceneName_(std::move(sceneName)),
      work_(std::make_unique<Work>(templates, display_)) {}

// Defined here because unique_ptr needs the complete Work to delete it.
SceneLoader::~SceneLoader() = default;

void SceneLoader::Open() {
    work_->doc = ReadJsonFile(path_, display_);
    const Json& doc = work_->doc;
    if (!doc.is_object())
        throw LoadFault(display_ + ": expected a scene {\"scene\": name, \"objects\": [...]}, found " + JsonKind(doc));
    if (const std::string unknown = UnknownKey(doc, {"scene", "settings", "objects"}); !unknown.empty())
        throw LoadFault(display_ + ": unknown key \"" + unknown + "\"");
    if (auto it = doc.find("scene"); it != doc.end()) {
        if (!it->is_string()) throw LoadFault(FaultText(display_, "", "scene", "expected a string, found " + JsonKind(*it)));
        // A name given to the constructor wins over the file's own.
        if (sceneName_.empty()) sceneName_ = it->get<std::string>();
    }
    if (sceneName_.empty()) sceneName_ = std::filesystem::path(path_).stem().string();
    if (auto it = doc.find("settings"); it != doc.end()) {
        try {
            ReadSceneSettings(*it, settings_, work_->builder);
        } catch (const FieldError& e) {
            throw LoadFault(FaultText(display_, "", "settings", e.what()));
        }
    }
    if (auto it = doc.find("objects"); it != doc.end()) {
        if (!it->is_array()) throw LoadFault(FaultText(display_, "", "objects", "expected an array, found " + JsonKind(*it)));
        total_ = FileBuilder::CountObjects(*it);
        work_->builder.QueueRoots(*it);
    }
}

bool SceneLoader::Step(int objectBudget) {
    if (done()) return true;
    try {
        switch (phase_) {
        case Phase::Read:
            Open();
            phase_ = Phase::Build;
            break;
        case Phase::Build:
            // A budget of zero or less still asks for one object, so repeated steps keep moving.
            if (work_->builder.Build(static_cast<std::size_t>(std::max(objectBudget, 1)))) phase_ = Phase::Resolve;
            break;
        case Phase::Resolve:
            work_->builder.Resolve();
            phase_ = Phase::Done;
            break;
        case Phase::Done:
        case Phase::Failed: break;
        }
    } catch (const LoadFault& e) {
        error_ = e.what();
    } catch (const std::exception& e) {
        // A fault of ours rather than of the file; still nothing may be half-loaded.
        error_ = display_ + ": " + e.what();
    }
    // An exception leaves phase_ at the step that threw; this turns it into Failed, which ends
    // Run's loop.
    if (!error_.empty()) {
        phase_ = Phase::Failed;
        work_.reset();
    }
    return done();
}

bool SceneLoader::Run() {
    while (!Step(INT_MAX)) {
    }
    return !failed();
}

float SceneLoader::progress() const {
    switch (phase_) {
    case Phase::Read: return 0.0f;
    case Phase::Build:
        // With 50 of 200 objects built this gives 0.1 + 0.8 * 0.25 = 0.3. An empty scene counts as
        // fully built, which avoids dividing by zero.
        return 0.1f + 0.8f * (total_ ? static_cast<float>(work_->builder.built()) / static_cast<float>(total_) : 1.0f);
    case Phase::Resolve: return 0.9f;
    case Phase::Done: return 1.0f;
    case Phase::Failed: return 0.0f;
    }
    return 0.0f;
}

LoadedScene SceneLoader::Take() {
    LoadedScene scene;
    // A call before Done, or a second call after work_ is gone, returns an empty scene.
    if (phase_ != Phase::Done || !work_) return scene;
    scene.name = sceneName_;
    scene.settings = settings_;
    scene.roots = work_->builder.TakeRoots();
    work_->session.Commit();
    work_.reset();
    return scene;
}

std::optional<LoadedScene> SceneLoader::Load(TemplateStore& templates, const std::string& path, std::string* error) {
    SceneLoader loader(templates, path);
    if (!loader.Run()) {
        Log::Error(loader.error());
        if (error) *error = loader.error();
        return std::nullopt;
    }
    return loader.Take();
}

} // namespace engine
