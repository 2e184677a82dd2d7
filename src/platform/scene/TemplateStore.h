#pragma once
// Templates: object trees kept as files under <asset root>/templates/ ("cars/balanced.json"),
// each loaded once and kept for the rest of the run. A template is a detached tree that never
// awakes; scenes place copies of it and fields refer to it so that the game can copy it later.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"

namespace engine {

class FileBuilder;

class TemplateStore {
public:
    explicit TemplateStore(std::string assetRoot);
    ~TemplateStore();
    TemplateStore(const TemplateStore&) = delete;
    TemplateStore& operator=(const TemplateStore&) = delete;

    // The template `name`, loaded on first use. Null, with one error line (also put in
    // *error), when it cannot be loaded.
    GameObject* Get(const std::string& name, std::string* error = nullptr);
    bool Contains(const std::string& name) const { return templates_.count(name) != 0; }
    std::size_t size() const { return templates_.size(); }
    // Drops every template; references to them read null afterwards.
    void Clear();

    const std::string& assetRoot() const { return root_; }
    std::string PathOf(const std::string& name) const;
    static std::string DisplayOf(const std::string& name) { return "templates/" + name; }

private:
    friend class TemplateSession;
    void Adopt(const std::string& name, std::unique_ptr<GameObject> root);

    std::string root_;
    std::unordered_map<std::string, std::unique_ptr<GameObject>> templates_;
    // A template loaded twice (by two overlapping loads): the older tree stays alive for the
    // references that already point at it.
    std::vector<std::unique_ptr<GameObject>> superseded_;
};

// The templates one load brings in. They join the store only when the whole load has
// succeeded, so that a failed load leaves the store as it was.
class TemplateSession {
public:
    explicit TemplateSession(TemplateStore& store);
    ~TemplateSession();
    TemplateSession(const TemplateSession&) = delete;
    TemplateSession& operator=(const TemplateSession&) = delete;

    // The template to place a copy of. A template that (through others) places itself is a
    // fault. Throws LoadFault.
    const GameObject& ForInstance(const std::string& name);
    // The template a field refers to; a template may refer to itself.
    GameObject& ForReference(const std::string& name);
    void Commit();

private:
    GameObject& Load(const std::string& name, bool placing);

    struct Loading {
        std::string name;
        FileBuilder* builder;
    };
    TemplateStore& store_;
    std::unordered_map<std::string, std::unique_ptr<GameObject>> staged_;
    std::vector<Loading> loading_;
};

} // namespace engine
