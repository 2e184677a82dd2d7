#pragma once
// Builds the objects of one scene or template file into detached trees. References are
// collected while fields are read and resolved once every object of the file exists, so a
// field may point at an object further down the file. Used by the scene loader and the
// template store; not part of the engine's public surface.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace engine {

class TemplateSession;

class FileBuilder final : public ReadContext {
public:
    FileBuilder(TemplateSession& templates, std::string display);
    ~FileBuilder() override;

    // Queues a scene's "objects" array, or a template's single root.
    void QueueRoots(const Json& objects);
    void QueueRoot(const Json& object);
    // Builds up to `budget` of the queued objects (children queue behind their parents); true
    // once none is left.
    bool Build(std::size_t budget);
    // Resolves every reference read so far.
    void Resolve();

    std::size_t built() const { return built_; }
    GameObject* firstRoot() const { return roots_.empty() ? nullptr : roots_.front().get(); }
    std::vector<std::unique_ptr<GameObject>> TakeRoots() { return std::move(roots_); }
    const std::string& display() const { return display_; }

    // Throws the LoadFault that names this file, the object `at` (may be null) and `field`.
    [[noreturn]] void Fail(const GameObject* at, std::string_view field, const std::string& problem) const;

    void ResolveObject(const Json& value, std::function<void(GameObject*)> assign) override;

    // Object descriptions in `objects` and below them, for progress estimates.
    static std::size_t CountObjects(const Json& objects);

private:
    struct Pending {
        const Json* description;
        GameObject* parent;
        std::size_t index;
    };
    // Where a field is being read: named in faults, and the start of relative paths.
    struct Site {
        GameObject* object = nullptr;
        const TypeInfo* type = nullptr;
        const FieldInfo* field = nullptr;
    };
    struct Deferred {
        Json value;
        std::function<void(GameObject*)> assign;
        Site site;
    };

    struct ObjectKeys;
    void BuildOne(const Pending& pending);
    GameObject& BuildPlain(const ObjectKeys& keys, GameObject* parent);
    GameObject& BuildInstance(const ObjectKeys& keys, GameObject* parent);
    GameObject& Attach(std::unique_ptr<GameObject> object, GameObject* parent);
    void ApplyObjectValues(GameObject& o, const ObjectKeys& keys);
    void AddComponents(GameObject& o, const Json& list);
    void OverrideFields(GameObject& o, const Json& overrides);
    void ReadFields(GameObject& o, Component& c, const TypeInfo& type, const Json& fields);
    void QueueChildren(GameObject& o, const ObjectKeys& keys);
    GameObject* Target(const Deferred& d);
    GameObject* FindPath(std::string_view path, GameObject* from) const;
    static std::string FieldLabel(const Site& site);

    TemplateSession& templates_;
    std::string display_;
    std::deque<Pending> queue_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Deferred> deferred_;
    Site site_;
    std::size_t built_ = 0;
};

} // namespace engine
