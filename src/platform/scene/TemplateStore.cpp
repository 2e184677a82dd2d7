/*
 * Loads template files into detached trees and caches them by name. A TemplateSession stages what
 * one load brings in, including templates pulled in by other templates, and Commit moves it all
 * into the store; a session destroyed without Commit takes its staged trees with it. The loading_
 * stack holds the templates under construction, outermost first, and is how recursion is noticed.
 * Trees are held by unique_ptr, so references to a root stay valid as ownership moves.
 */
#include "platform/scene/TemplateStore.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/scene/FileBuilder.h"
#include "platform/scene/SceneJson.h"

namespace engine {

TemplateStore::TemplateStore(std::string assetRoot) : root_(std::move(assetRoot)) {}

TemplateStore::~TemplateStore() = default;

std::string TemplateStore::PathOf(const std::string& name) const {
    return (std::filesystem::path(root_) / "templates" / name).string();
}

GameObject* TemplateStore::Get(const std::string& name, std::string* error) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second.get();
    TemplateSession session(*this);
    try {
        // A fault skips Commit, so templates staged before it never reach the store.
        GameObject& loaded = session.ForReference(name);
        session.Commit();
        return &loaded;
    } catch (const LoadFault& e) {
        const std::string message = std::string("Template \"") + name + "\" not loaded: " + e.what();
        Log::Error(message);
        if (error) *error = message;
        return nullptr;
    }
}

void TemplateStore::Clear() {
    templates_.clear();
    superseded_.clear();
}

void TemplateStore::Adopt(const std::string& name, std::unique_ptr<GameObject> root) {
    auto& slot = templates_[name];
    // A name seen for the first time gives an empty slot, and nothing is set aside.
    if (slot) superseded_.push_back(std::move(slot));
    slot = std::move(root);
}

TemplateSession::TemplateSession(TemplateStore& store) : store_(store) {}

TemplateSession::~TemplateSession() = default;

const GameObject& TemplateSession::ForInstance(const std::string& name) { return Load(name, true); }

GameObject& TemplateSession::ForReference(const std::string& name) { return Load(name, false); }

void TemplateSession::Commit() {
    for (auto& [name, root] : staged_) store_.Adopt(name, std::move(root));
    staged_.clear();
}

GameObject& TemplateSession::Load(const std::string& name, bool placing) {
    // Finished templates are looked up first, in the store and then in this session, so each file
    // is read once per session.
    if (auto it = store_.templates_.find(name); it != store_.templates_.end()) return *it->second;
    if (auto it = staged_.find(name); it != staged_.end()) return *it->second;

    auto loading = std::find_if(loading_.begin(), loading_.end(), [&](const Loading& l) { return l.name == name; });
    if (loading != loading_.end()) {
        // A reference to a template still being built is a reference into its own tree; a
        // copy of it inside itself would never end.
        if (!placing)
            if (GameObject* root = loading->builder->firstRoot()) return *root;
        // Reached when placing, or when the template has no root yet to refer to. With a loading b
        // and b placing a, the message reads "template recursion a -> b -> a".
        std::string chain;
        for (auto it = loading; it != loading_.end(); ++it) chain += it->name + " -> ";
        throw LoadFault("template recursion " + chain + name);
    }
    // Checked before a path is built from the name. Names found by the lookups above passed this
    // check when they were first loaded.
    if (!Resources::IsSafeName(name))
        throw LoadFault("name refused: a template is named by a relative path inside the templates folder");

    const std::string display = TemplateStore::DisplayOf(name);
    Json doc = ReadJsonFile(store_.PathOf(name), display);
    if (!doc.is_object() || !doc.contains("template") || !doc["template"].is_boolean() ||
        !doc["template"].get<bool>() || !doc.contains("root"))
        throw LoadFault(display + ": not a template file (expected {\"template\": true, \"root\": {...}})");
    if (const std::string unknown = UnknownKey(doc, {"template", "root"}); !unknown.empty())
        throw LoadFault(display + ": unknown key \"" + unknown + "\"");

    FileBuilder builder(*this, display);
    loading_.push_back({name, &builder});
    // Pops the entry on a throw as well as on return. Declared after builder, it is destroyed
    // first, so loading_ never keeps a pointer to a dead builder.
    struct Unwind {
        std::vector<Loading>& stack;
        ~Unwind() { stack.pop_back(); }
    } unwind{loading_};
    builder.QueueRoot(doc["root"]);
    // The largest std::size_t serves as the budget, so one call is meant to build the whole tree.
    builder.Build(static_cast<std::size_t>(-1));
    builder.Resolve();
    ReleaseJson(doc);
    std::vector<std::unique_ptr<GameObject>> roots = builder.TakeRoots();
    GameObject& root = *roots.front();
    // Staged only after Build and Resolve succeed, so a half-built template is never found by a
    // later lookup.
    staged_[name] = std::move(roots.front());
    return root;
}

} // namespace engine
