#include "platform/scene/SceneLoader.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace engine {
namespace {

using Json = nlohmann::json;

struct LoadFailure {
    std::string message;
};

// Line and column of a byte offset, for parse errors.
std::string Position(const std::string& text, std::size_t byte) {
    int line = 1, column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

bool SafeRelativePath(const std::string& p) {
    if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos || p.find('\0') != std::string::npos) return false;
    for (const auto& part : std::filesystem::path(p))
        if (part == "..") return false;
    return true;
}

} // namespace

// One file being built: its objects, and the references waiting for the whole tree.
class SceneLoader::Build : public ReadContext {
public:
    Build(SceneLoader& loader, std::string file) : loader_(loader), file_(std::move(file)) {}

    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw LoadFailure{file_ + ": " + (where.empty() ? "" : where + ": ") + what};
    }

    std::unique_ptr<GameObject> Object(const Json& j, GameObject* parent) {
        const std::string here = PathOf(j, parent);
        if (!j.is_object()) Fail(here, "an object must be a JSON object, found " + JsonKind(j));
        std::unique_ptr<GameObject> o;
        if (j.contains("template")) o = FromTemplate(j, here);
        else o = std::make_unique<GameObject>(j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "GameObject");
        GameObject* raw = o.get();
        if (parent) parent->AddChild(std::move(o));

        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const Json& v = it.value();
            const std::string& where = here;
            try {
                if (key == "name") {
                    if (!v.is_string()) throw FieldError("expected a string, found " + JsonKind(v));
                    raw->name = v.get<std::string>();
                } else if (key == "tag") {
                    if (!v.is_string()) throw FieldError("expected a string, found " + JsonKind(v));
                    raw->tag = v.get<std::string>();
                } else if (key == "layer") {
                    raw->layer = Layer(v);
                } else if (key == "active") {
                    if (!v.is_boolean()) throw FieldError("expected true or false, found " + JsonKind(v));
                    raw->SetActive(v.get<bool>());
                } else if (key == "position") {
                    Vector3 p;
                    FieldCodec<Vector3>::Read(v, p, *this);
                    raw->transform().SetLocalPosition(p);
                } else if (key == "rotation") {
                    Quaternion q;
                    FieldCodec<Quaternion>::Read(v, q, *this);
                    raw->transform().SetLocalRotation(q);
                } else if (key == "scale") {
                    Vector3 s;
                    FieldCodec<Vector3>::Read(v, s, *this);
                    raw->transform().SetLocalScale(s);
                } else if (key == "components" || key == "children" || key == "template" || key == "overrides") {
                    // handled below
                } else {
                    Fail(where, "unknown object key \"" + key + "\"");
                }
            } catch (const FieldError& e) {
                Fail(where, key + ": " + e.what());
            }
        }
        if (j.contains("components")) {
            const Json& list = j["components"];
            if (!list.is_array()) Fail(here, "components: expected an array, found " + JsonKind(list));
            for (const Json& c : list) Component(c, *raw, here);
        }
        if (j.contains("overrides")) Overrides(j["overrides"], *raw, here);
        if (j.contains("children")) {
            const Json& list = j["children"];
            if (!list.is_array()) Fail(here, "children: expected an array, found " + JsonKind(list));
            for (const Json& c : list) Object(c, raw);
        }
        return parent ? nullptr : std::move(o);
    }

    // Resolves every waiting reference against the finished tree(s).
    void Resolve(const std::vector<GameObject*>& roots) {
        roots_ = roots;
        for (auto& p : pending_) {
            GameObject* target = nullptr;
            if (p.value.is_string()) {
                target = FindPath(p.value.get<std::string>());
                if (!target) Fail(p.where, p.field + ": no object at path \"" + p.value.get<std::string>() + "\"");
            } else {
                target = p.templateRoot;
            }
            try {
                p.assign(target);
            } catch (const FieldError& e) {
                Fail(p.where, p.field + ": " + e.what());
            }
        }
        pending_.clear();
    }

    void ResolveObject(const Json& value, std::function<void(GameObject*)> assign) override {
        if (value.is_null()) {
            assign(nullptr);
            return;
        }
        Pending p{value, std::move(assign), currentWhere_, currentField_, nullptr};
        if (value.is_object() && value.size() == 1 && value.contains("template") && value["template"].is_string()) {
            p.templateRoot = Template(value["template"].get<std::string>());
        } else if (!value.is_string()) {
            throw FieldError("expected an object path or {\"template\": file}, found " + JsonKind(value));
        }
        pending_.push_back(std::move(p));
    }

private:
    struct Pending {
        Json value;
        std::function<void(GameObject*)> assign;
        std::string where;
        std::string field;
        GameObject* templateRoot;
    };

    std::string PathOf(const Json& j, GameObject* parent) const {
        std::string name = j.is_object() && j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "GameObject";
        return parent ? parent->Path() + "/" + name : name;
    }

    int Layer(const Json& v) const {
        if (v.is_number_integer()) {
            const int i = v.get<int>();
            if (i < 0 || i > 31) throw FieldError("layer index out of range 0..31");
            return i;
        }
        if (!v.is_string()) throw FieldError("expected a layer name, found " + JsonKind(v));
        const std::string name = v.get<std::string>();
        int i = name == "Default" ? 0 : -1;
        if (i < 0 && loader_.layerLookup_) i = loader_.layerLookup_(name);
        if (i < 0) throw FieldError("unknown layer \"" + name + "\"");
        return i;
    }

    GameObject* Template(const std::string& file) {
        std::string error;
        GameObject* t = loader_.LoadTemplate(file, error);
        if (!t) throw FieldError(error);
        return t;
    }

    std::unique_ptr<GameObject> FromTemplate(const Json& j, const std::string& here) {
        if (!j["template"].is_string()) Fail(here, "template: expected a file name, found " + JsonKind(j["template"]));
        GameObject* t = nullptr;
        try {
            t = Template(j["template"].get<std::string>());
        } catch (const FieldError& e) {
            Fail(here, std::string("template: ") + e.what());
        }
        std::unique_ptr<GameObject> copy = World::Clone(*t);
        copy->name = t->name; // placed in a scene file, a template keeps its own name
        return copy;
    }

    void Component(const Json& c, GameObject& owner, const std::string& here) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
            Fail(here, "a component needs a \"type\" name");
        const std::string type = c["type"].get<std::string>();
        const TypeInfo* info = Registry::Get().FindComponent(type);
        if (!info) Fail(here, "unknown component type \"" + type + "\"");
        std::unique_ptr<engine::Component> comp = info->create();
        engine::Component& ref = owner.AddComponent(std::move(comp));
        for (auto it = c.begin(); it != c.end(); ++it) {
            if (it.key() == "type" || it.key() == "fields") continue;
            if (it.key() == "enabled") {
                if (!it.value().is_boolean()) Fail(here, type + ".enabled: expected true or false, found " + JsonKind(it.value()));
                ref.SetEnabled(it.value().get<bool>());
                continue;
            }
            Fail(here, type + ": unknown component key \"" + it.key() + "\"");
        }
        if (c.contains("fields")) Fields(c["fields"], *info, &ref, here);
    }

    void Fields(const Json& fields, const TypeInfo& info, void* target, const std::string& here) {
        if (!fields.is_object()) Fail(here, info.name + ".fields: expected an object, found " + JsonKind(fields));
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const FieldInfo* f = info.FindField(it.key());
            if (!f) Fail(here, info.name + "." + it.key() + ": unknown field");
            currentWhere_ = here;
            currentField_ = info.name + "." + it.key();
            try {
                f->read(target, it.value(), *this);
            } catch (const FieldError& e) {
                Fail(here, currentField_ + ": " + e.what());
            }
        }
    }

    // {"ComponentType": {field: value}} applied to the components of a placed template copy.
    void Overrides(const Json& o, GameObject& owner, const std::string& here) {
        if (!o.is_object()) Fail(here, "overrides: expected an object, found " + JsonKind(o));
        for (auto it = o.begin(); it != o.end(); ++it) {
            const TypeInfo* info = Registry::Get().FindComponent(it.key());
            engine::Component* target = nullptr;
            if (info)
                for (auto& c : owner.components())
                    if (std::type_index(typeid(*c)) == info->type) target = c.get();
            if (!target) Fail(here, "overrides: no component \"" + it.key() + "\" on this object");
            Fields(it.value(), *info, target, here);
        }
    }

    GameObject* FindPath(const std::string& path) const {
        const auto slash = path.find('/');
        const std::string rootName = path.substr(0, slash);
        for (GameObject* r : roots_) {
            if (r->name != rootName) continue;
            if (slash == std::string::npos) return r;
            if (Transform* t = r->transform().Find(std::string_view(path).substr(slash + 1))) return &t->gameObject();
        }
        return nullptr;
    }

    SceneLoader& loader_;
    std::string file_;
    std::vector<Pending> pending_;
    std::vector<GameObject*> roots_;
    std::string currentWhere_;
    std::string currentField_;
};

SceneLoader::SceneLoader(std::string assetRoot) : assetRoot_(std::move(assetRoot)) {}

std::optional<std::string> SceneLoader::ReadAsset(const std::string& relativePath, std::string& error) const {
    if (!SafeRelativePath(relativePath)) {
        error = relativePath + ": not a file name inside the assets folder";
        return std::nullopt;
    }
    const std::filesystem::path full = std::filesystem::path(assetRoot_) / relativePath;
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        error = relativePath + ": file not found";
        return std::nullopt;
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {
std::optional<Json> ParseJson(const std::string& text, const std::string& label, std::string& error) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        error = label + ": not valid JSON at " + Position(text, e.byte == 0 ? 0 : e.byte - 1);
        return std::nullopt;
    }
}
} // namespace

std::optional<BuiltScene> SceneLoader::LoadScene(const std::string& relativePath, std::string& error) {
    auto text = ReadAsset(relativePath, error);
    if (!text) return std::nullopt;
    return LoadSceneText(*text, relativePath, error);
}

std::optional<BuiltScene> SceneLoader::LoadSceneText(const std::string& text, const std::string& label, std::string& error) {
    auto json = ParseJson(text, label, error);
    if (!json) return std::nullopt;
    BuiltScene scene;
    try {
        Build build(*this, label);
        if (!json->is_object()) build.Fail("", "a scene file must be a JSON object");
        for (auto it = json->begin(); it != json->end(); ++it)
            if (it.key() != "scene" && it.key() != "settings" && it.key() != "objects")
                build.Fail("", "unknown scene key \"" + it.key() + "\"");
        if (json->contains("scene")) {
            if (!(*json)["scene"].is_string()) build.Fail("", "scene: expected a name");
            scene.name = (*json)["scene"].get<std::string>();
        }
        if (json->contains("settings")) {
            if (!(*json)["settings"].is_object()) build.Fail("", "settings: expected an object");
            scene.settings = (*json)["settings"];
        }
        const Json objects = json->value("objects", Json::array());
        if (!objects.is_array()) build.Fail("", "objects: expected an array");
        std::vector<GameObject*> roots;
        for (const Json& o : objects) {
            scene.roots.push_back(build.Object(o, nullptr));
            roots.push_back(scene.roots.back().get());
        }
        build.Resolve(roots);
    } catch (const LoadFailure& f) {
        error = f.message;
        return std::nullopt;
    }
    return scene;
}

GameObject* SceneLoader::LoadTemplate(const std::string& relativePath, std::string& error) {
    if (auto it = templates_.find(relativePath); it != templates_.end()) return it->second.get();
    if (templatesLoading_.count(relativePath)) {
        error = relativePath + ": the template contains itself";
        return nullptr;
    }
    auto text = ReadAsset(relativePath, error);
    if (!text) return nullptr;
    auto json = ParseJson(*text, relativePath, error);
    if (!json) return nullptr;
    templatesLoading_.insert(relativePath);
    std::unique_ptr<GameObject> root;
    try {
        Build build(*this, relativePath);
        if (!json->is_object() || !json->contains("root")) build.Fail("", "a template file needs a \"root\" object");
        for (auto it = json->begin(); it != json->end(); ++it)
            if (it.key() != "root" && it.key() != "template") build.Fail("", "unknown template key \"" + it.key() + "\"");
        root = build.Object((*json)["root"], nullptr);
        build.Resolve({root.get()});
    } catch (const LoadFailure& f) {
        error = f.message;
    }
    templatesLoading_.erase(relativePath);
    if (!root || !error.empty()) return nullptr;
    GameObject* raw = root.get();
    templates_[relativePath] = std::move(root);
    return raw;
}

} // namespace engine
