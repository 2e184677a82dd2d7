/*
 * Turns JSON object descriptions into trees of GameObjects, working through a queue so that a load
 * can be spread over several calls. Each description becomes either a fresh object or a clone of a
 * template, is attached to its parent, gets its values and components, and then queues its own
 * children. References met while fields are read are put aside with the place they came from. The
 * order of calls is therefore: queue the roots, call Build until it returns true, then Resolve,
 * then TakeRoots. The queue points into the caller's JSON, which must stay alive and unchanged
 * until Build is finished.
 */
#include "platform/scene/FileBuilder.h"

#include <typeinfo>

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/scene/SceneJson.h"
#include "platform/core/Layers.h"
#include "platform/scene/TemplateStore.h"

namespace engine {
namespace {

// The first child with the name wins, so a later sibling of the same name cannot be reached by
// path.
GameObject* ChildNamed(const GameObject& parent, std::string_view name) {
    for (auto& c : parent.children())
        if (c->name == name) return c.get();
    return nullptr;
}

// Walks "A/B/C" down from `start`; "." stays and ".." climbs.
GameObject* Walk(GameObject* start, std::string_view path) {
    // An empty path gives `start` itself. For "../B" the first round moves to the parent and the
    // second to its child B; a missing child, or climbing above a root, makes `at` null and ends
    // the walk.
    GameObject* at = start;
    while (at && !path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (part == "..") at = at->parent();
        else if (part != ".") at = ChildNamed(*at, part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at;
}

// The slash is part of the test, so a name that merely starts with a dot, such as ".cache", still
// counts as a root's name.
bool IsRelative(std::string_view path) { return path == "." || path == ".." || path.starts_with("./") || path.starts_with("../"); }

// Accepts an object with "template" as its one key and a string as its value. The result points
// into `v` and lives no longer than it.
const std::string* TemplateName(const Json& v) {
    if (!v.is_object() || v.size() != 1 || !v.contains("template")) return nullptr;
    const Json& name = v["template"];
    return name.is_string() ? name.get_ptr<const std::string*>() : nullptr;
}

} // namespace

// The keys of one object description, met in one walk over its members rather than looked up
// one by one; of the keys a plain object or a template's copy may not have, the first (in the
// members' order, as UnknownKey finds it) is kept for the fault.
struct FileBuilder::ObjectKeys {
    // A null pointer means the key is absent. A key written with a JSON null still gets a pointer,
    // and the code that reads it then judges its kind.
    const Json *name = nullptr, *tag = nullptr, *layer = nullptr, *active = nullptr, *position = nullptr,
               *rotation = nullptr, *scale = nullptr, *components = nullptr, *children = nullptr,
               *templateFile = nullptr, *fields = nullptr;
    // Two records are needed because the kind of object is known only after the walk. Given
    // "fields" but no "template", `unknownPlain` points at "fields" while `unknownInstance` stays
    // null.
    const std::string* unknownPlain = nullptr;
    const std::string* unknownInstance = nullptr;

    explicit ObjectKeys(const Json& d) {
        for (const auto& [key, value] : d.get_ref<const Json::object_t&>()) {
            const Json** slot = nullptr;
            bool plain = true; // "template" and "fields" belong to a template's copy only
            if (key == "name") slot = &name;
            else if (key == "tag") slot = &tag;
            else if (key == "layer") slot = &layer;
            else if (key == "active") slot = &active;
            else if (key == "position") slot = &position;
            else if (key == "rotation") slot = &rotation;
            else if (key == "scale") slot = &scale;
            else if (key == "components") slot = &components;
            else if (key == "children") slot = &children;
            else if (key == "template") slot = &templateFile, plain = false;
            else if (key == "fields") slot = &fields, plain = false;
            if (slot) *slot = &value;
            if ((!slot || !plain) && !unknownPlain) unknownPlain = &key;
            if (!slot && !unknownInstance) unknownInstance = &key;
        }
    }
};

// The session is held by reference, so it must outlive the builder.
FileBuilder::FileBuilder(TemplateSession& templates, std::string display)
    : templates_(templates), display_(std::move(display)) {}

FileBuilder::~FileBuilder() = default;

void FileBuilder::Fail(const GameObject* at, std::string_view field, const std::string& problem) const {
    throw LoadFault(FaultText(display_, at ? at->Path() : std::string(), field, problem));
}

// Gives "Type.field", the bare field name when no type is known, or an empty text outside a field.
std::string FileBuilder::FieldLabel(const Site& site) {
    if (!site.field) return {};
    return (site.type ? site.type->name + "." : std::string()) + site.field->name;
}

// An object A with children B and C, next to an object D, counts as 4. A placed template counts
// once, whatever its copy contains, which matches how `built_` grows.
std::size_t FileBuilder::CountObjects(const Json& objects) {
    if (!objects.is_array()) return 0;
    std::size_t n = 0;
    for (const Json& o : objects) {
        ++n;
        if (o.is_object())
            if (auto it = o.find("children"); it != o.end()) n += CountObjects(*it);
    }
    return n;
}

// `objects` must be an array. The index is kept only to name an entry that turns out not to be an
// object.
void FileBuilder::QueueRoots(const Json& objects) {
    for (std::size_t i = 0; i < objects.size(); ++i) queue_.push_back({&objects[i], nullptr, i});
}

void FileBuilder::QueueRoot(const Json& object) { queue_.push_back({&object, nullptr, 0}); }

// With A and D queued, A having a child B, a budget of 2 builds A and D and returns false, because
// B has joined the queue meanwhile.
bool FileBuilder::Build(std::size_t budget) {
    // Breadth first keeps each parent's children in their stored order and every path
    // (used in messages) complete by the time an object is built.
    for (std::size_t n = 0; n < budget && !queue_.empty(); ++n) {
        // Taken by value, since the entry is removed before it is used and BuildOne adds new ones
        // to the same queue.
        const Pending next = queue_.front();
        queue_.pop_front();
        BuildOne(next);
    }
    return queue_.empty();
}

void FileBuilder::BuildOne(const Pending& p) {
    const Json& d = *p.description;
    if (!d.is_object())
        Fail(p.parent, "", (p.parent ? "child " : "object ") + std::to_string(p.index) +
                               " is " + JsonKind(d) + ", not an object");
    const ObjectKeys keys(d);
    // The mere presence of "template" decides, so a value of the wrong kind is reported by
    // BuildInstance and not taken for a plain object.
    GameObject& o = keys.templateFile ? BuildInstance(keys, p.parent) : BuildPlain(keys, p.parent);
    // Children are queued only now that their parent exists. For a template's copy they are added
    // to the children it was cloned with.
    QueueChildren(o, keys);
    ++built_;
}

// Ownership goes to the parent or to `roots_`. The reference stays good while `roots_` grows,
// because the vector moves the pointers and not the objects.
GameObject& FileBuilder::Attach(std::unique_ptr<GameObject> object, GameObject* parent) {
    if (parent) return parent->AddChild(std::move(object));
    roots_.push_back(std::move(object));
    return *roots_.back();
}

GameObject& FileBuilder::BuildPlain(const ObjectKeys& keys, GameObject* parent) {
    std::string name = "GameObject";
    if (const Json* given = keys.name) {
        // The object does not exist yet, so the fault names its parent.
        if (!given->is_string()) Fail(parent, "name", "expected a string, found " + JsonKind(*given));
        name = given->get<std::string>();
    }
    GameObject& o = Attach(std::make_unique<GameObject>(std::move(name)), parent);
    // Checked after attaching, so that the fault can give the object's full path.
    if (keys.unknownPlain) Fail(&o, "", "unknown key \"" + *keys.unknownPlain + "\"");
    ApplyObjectValues(o, keys);
    if (keys.components) AddComponents(o, *keys.components);
    return o;
}

// Makes a clone of the template's root and lays this description's values over it; keys that are
// absent leave the template's values in place.
GameObject& FileBuilder::BuildInstance(const ObjectKeys& keys, GameObject* parent) {
    const Json& file = *keys.templateFile;
    const Json* nameOverride = keys.name;
    if (nameOverride && !nameOverride->is_string())
        Fail(parent, "name", "expected a string, found " + JsonKind(*nameOverride));
    if (!file.is_string()) Fail(parent, "template", "expected a template file name, found " + JsonKind(file));
    const std::string& fileName = file.get_ref<const std::string&>();

    const GameObject* original = nullptr;
    try {
        original = &templates_.ForInstance(fileName);
    } catch (const LoadFault& e) {
        // Name the placement here first; the template's own message follows.
        const std::string where = (parent ? parent->Path() + "/" : std::string()) +
                                  (nameOverride ? nameOverride->get<std::string>() : fileName);
        throw LoadFault(FaultText(display_, where, "", "template \"" + fileName + "\": " + e.what()));
    }
    // The original is shared by later placements, so changes go to a clone.
    std::unique_ptr<GameObject> copy = World::Clone(*original);
    // A placed template keeps its own name, as the scene's author sees it; copies made while
    // the game runs are the ones marked "(Clone)".
    copy->name = nameOverride ? nameOverride->get<std::string>() : original->name;
    GameObject& o = Attach(std::move(copy), parent);
    if (keys.unknownInstance) Fail(&o, "", "unknown key \"" + *keys.unknownInstance + "\"");
    ApplyObjectValues(o, keys);
    // Overrides come before added components, so "fields" reaches only components the template
    // brought along, not those listed under "components" here.
    if (keys.fields) OverrideFields(o, *keys.fields);
    if (keys.components) AddComponents(o, *keys.components);
    return o;
}

// Shared by plain objects and template copies. It touches only what is given, so the rest keeps
// its default or the template's value.
void FileBuilder::ApplyObjectValues(GameObject& o, const ObjectKeys& keys) {
    if (const Json* it = keys.tag) {
        if (!it->is_string()) Fail(&o, "tag", "expected a string, found " + JsonKind(*it));
        o.tag = it->get<std::string>();
    }
    if (const Json* it = keys.layer) {
        int layer = -1;
        if (it->is_string()) {
            layer = Layers::NameToLayer(it->get_ref<const std::string&>());
            if (layer < 0) Fail(&o, "layer", "unknown layer \"" + it->get<std::string>() + "\"");
        } else if (it->is_number_integer()) {
            // The range is checked before narrowing to int. Otherwise 4294967296 could wrap to 0
            // and pass as a valid layer.
            const long long i = it->get<long long>();
            if (i < 0 || i >= Layers::Count) Fail(&o, "layer", "layer " + std::to_string(i) + " out of range 0 to 31");
            layer = static_cast<int>(i);
        } else {
            Fail(&o, "layer", "expected a layer name or index, found " + JsonKind(*it));
        }
        o.layer = layer;
    }
    if (const Json* it = keys.active) {
        if (!it->is_boolean()) Fail(&o, "active", "expected true or false, found " + JsonKind(*it));
        o.SetActive(it->get<bool>());
    }
    Transform& t = o.transform();
    // Reads one transform value through the codec for its type, chosen from `value`. `apply` runs
    // only after a successful read, so a faulty value never reaches the transform.
    auto read = [&](const char* key, const Json* given, auto& value, auto apply) {
        if (!given) return;
        try {
            FieldCodec<std::remove_reference_t<decltype(value)>>::Read(*given, value, *this);
        } catch (const FieldError& e) {
            Fail(&o, key, e.what());
        }
        apply(value);
    };
    // The locals start from the current pose, which for a template's copy is the template's own.
    Vector3 position = t.localPosition(), scale = t.localScale();
    Quaternion rotation = t.localRotation();
    read("position", keys.position, position, [&](Vector3 v) { t.SetLocalPosition(v); });
    read("rotation", keys.rotation, rotation, [&](Quaternion q) { t.SetLocalRotation(q); });
    read("scale", keys.scale, scale, [&](Vector3 v) { t.SetLocalScale(v); });
}

void FileBuilder::AddComponents(GameObject& o, const Json& list) {
    if (!list.is_array()) Fail(&o, "components", "expected an array, found " + JsonKind(list));
    const Registry& registry = Registry::Get();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& entry = list[i];
        // The entry's keys in one walk; the first unknown one as UnknownKey would find it.
        const Json *typeValue = nullptr, *enabled = nullptr, *fields = nullptr;
        const std::string* unknown = nullptr;
        if (entry.is_object())
            for (const auto& [key, value] : entry.get_ref<const Json::object_t&>()) {
                if (key == "type") typeValue = &value;
                else if (key == "enabled") enabled = &value;
                else if (key == "fields") fields = &value;
                else if (!unknown) unknown = &key;
            }
        // An entry that is not an object leaves `typeValue` null and so ends in this same fault.
        if (!typeValue || !typeValue->is_string())
            Fail(&o, "", "component " + std::to_string(i) + " needs an object with a \"type\" name");
        const std::string& typeName = typeValue->get_ref<const std::string&>();
        const TypeInfo* type = registry.FindComponent(typeName);
        if (!type) Fail(&o, "", "unknown component type \"" + typeName + "\"");
        // Held back until the type is known, so that the message can name the component.
        if (unknown) Fail(&o, "", "component \"" + type->name + "\": unknown key \"" + *unknown + "\"");
        std::unique_ptr<Component> created = type->create();
        if (const Json* it = enabled) {
            if (!it->is_boolean()) Fail(&o, type->name + ".enabled", "expected true or false, found " + JsonKind(*it));
            // Set before the component is added, so it joins the object already in its stored
            // state.
            created->SetEnabled(it->get<bool>());
        }
        Component& c = o.AddComponent(std::move(created));
        if (fields) ReadFields(o, c, *type, *fields);
    }
}

// Keys are component type names, and each value holds the fields to change. Only components on the
// copy's root are searched, not those of its children.
void FileBuilder::OverrideFields(GameObject& o, const Json& overrides) {
    if (!overrides.is_object())
        Fail(&o, "fields", "expected an object of component types, found " + JsonKind(overrides));
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        const TypeInfo* type = Registry::Get().FindComponent(it.key());
        if (!type) Fail(&o, "", "unknown component type \"" + it.key() + "\"");
        // The match is on the exact type, so a component of a derived type does not count. With
        // several of the same type, the first one gets the values.
        Component* target = nullptr;
        for (auto& c : o.components())
            if (std::type_index(typeid(*c)) == type->type) {
                target = c.get();
                break;
            }
        if (!target) Fail(&o, "", "the template has no " + type->name + " to override");
        ReadFields(o, *target, *type, it.value());
    }
}

// Reads the given fields into `c`; fields not mentioned keep their values. A FieldError carries
// only the problem, and the object, type and field are added here.
void FileBuilder::ReadFields(GameObject& o, Component& c, const TypeInfo& type, const Json& fields) {
    if (!fields.is_object()) Fail(&o, type.name, "expected an object of fields, found " + JsonKind(fields));
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldInfo* field = type.FindField(it.key());
        if (!field) Fail(&o, type.name + "." + it.key(), type.name + " has no such field");
        // Must be set before the read, because a reference field calls back into ResolveObject,
        // which stores a copy of this site.
        site_ = {&o, &type, field};
        try {
            field->read(&c, it.value(), *this);
        } catch (const FieldError& e) {
            Fail(&o, FieldLabel(site_), e.what());
        }
    }
    site_ = {};
}

// A missing "children" is fine, but a null or another kind is a fault. The queue keeps the address
// of `o`, which holds because the tree owns it through a pointer.
void FileBuilder::QueueChildren(GameObject& o, const ObjectKeys& keys) {
    const Json* children = keys.children;
    if (!children) return;
    if (!children->is_array()) Fail(&o, "children", "expected an array, found " + JsonKind(*children));
    for (std::size_t i = 0; i < children->size(); ++i) queue_.push_back({&(*children)[i], &o, i});
}

// A null is assigned at once, as it needs no lookup. Other values are checked for their form here,
// while ReadFields can still label the fault, and looked up later in Resolve.
void FileBuilder::ResolveObject(const Json& value, std::function<void(GameObject*)> assign) {
    if (value.is_null()) {
        assign(nullptr);
        return;
    }
    if (!(value.is_string() && !value.get_ref<const std::string&>().empty()) && !TemplateName(value))
        throw FieldError("expected an object path, {\"template\": file} or null, found " + JsonKind(value));
    // The JSON value is copied, so references do not depend on the document staying alive until
    // Resolve.
    deferred_.push_back({value, std::move(assign), site_});
}

// Call this once Build has returned true and before TakeRoots: paths are searched in `roots_`, so
// an object not yet built, or already handed over, would not be found.
void FileBuilder::Resolve() {
    for (const Deferred& d : deferred_) {
        GameObject* target = Target(d);
        try {
            d.assign(target);
        } catch (const FieldError& e) {
            // ReadFields has long returned by now, so the saved site supplies the object and field
            // for the message.
            Fail(d.site.object, FieldLabel(d.site), e.what());
        }
    }
    deferred_.clear();
}

GameObject* FileBuilder::Target(const Deferred& d) {
    if (const std::string* file = TemplateName(d.value)) {
        try {
            // A reference points at the session's own object; unlike a placement, it makes no
            // clone here.
            return &templates_.ForReference(*file);
        } catch (const LoadFault& e) {
            Fail(d.site.object, FieldLabel(d.site), "template \"" + *file + "\": " + e.what());
        }
    }
    // The value must be a string at this point, because ResolveObject lets through only strings
    // and template objects.
    const std::string& path = d.value.get_ref<const std::string&>();
    GameObject* found = FindPath(path, d.site.object);
    if (!found) Fail(d.site.object, FieldLabel(d.site), "no object at path \"" + path + "\"");
    return found;
}

// Relative paths start at the object whose field is being read, others at a root of this file.
GameObject* FileBuilder::FindPath(std::string_view path, GameObject* from) const {
    if (IsRelative(path)) return from ? Walk(from, path) : nullptr;
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // "Car/" is refused here; with an empty rest, Walk would return the root as if "Car" had been
    // written.
    if (slash != std::string_view::npos && rest.empty()) return nullptr;
    // Roots may share a name, and each match is tried until one holds the rest. With two roots
    // named "Car", of which only the second has a "Wheel", "Car/Wheel" finds the second one's.
    // Below the root there is no such retry.
    for (auto& r : roots_)
        if (r->name == rootName)
            if (GameObject* found = Walk(r.get(), rest)) return found;
    return nullptr;
}

} // namespace engine
