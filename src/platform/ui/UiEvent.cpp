/*
 * Reads, checks, writes and runs the calls that a scene file binds to a UI event. ReadCalls
 * validates the shape of each entry and leaves the target to the read context, whose callback runs
 * Check before storing the reference. Invoke looks the type, component and action up again by name
 * each time it fires, because objects and components can disappear after loading.
 */
#include "platform/ui/UiEvent.h"

#include <typeindex>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace engine::ui {

namespace {

// Compares the exact dynamic type, so a component of a derived class does not match its base. With
// several of one type, the first in the object's list is taken.
Component* FindOfType(const GameObject& object, const TypeInfo& type) {
    for (const auto& c : object.components())
        if (std::type_index(typeid(*c)) == type.type) return c.get();
    return nullptr;
}

std::string ActionList(const TypeInfo& type) {
    if (type.actions.empty()) return "it has none";
    std::string list;
    for (const ActionInfo& a : type.actions) list += (list.empty() ? "" : ", ") + a.name;
    return "it has " + list;
}

} // namespace

// The order matters: the object and action tests both need the type found first, and the first
// failure decides the message.
std::string PersistentCall::Check(const GameObject& target, const std::string& component, const std::string& method) {
    const TypeInfo* type = Registry::Get().FindComponent(component);
    if (!type) return "unknown component type \"" + component + "\"";
    if (!FindOfType(target, *type)) return "object \"" + target.Path() + "\" has no " + type->name;
    if (!type->FindAction(method)) return type->name + " has no action \"" + method + "\" (" + ActionList(*type) + ")";
    return "";
}

void PersistentCall::Invoke() const {
    const GameObject* object = target.get();
    const TypeInfo* type = Registry::Get().FindComponent(component);
    Component* c = object && type ? FindOfType(*object, *type) : nullptr;
    const ActionInfo* action = type ? type->FindAction(method) : nullptr;
    if (!c || !action) {
        if (!reported_)
            Log::Error("UI call " + component + "." + method + " skipped: " +
                       (object ? (type ? "object \"" + object->Path() + "\" has no " + type->name
                                       : "unknown component type \"" + component + "\"")
                               : std::string("its target is gone")));
        // Set even though Invoke is const, which is why the flag is mutable; a control fired every
        // frame would otherwise fill the log with the same line.
        reported_ = true;
        return;
    }
    action->invoke(*c);
}

void ReadCalls(const Json& v, std::vector<PersistentCall>& out, ReadContext& ctx) {
    if (!v.is_array()) throw FieldError("expected a list of calls, found " + JsonKind(v));
    out.clear();
    // Sized once before the loop because the callbacks below keep references to elements; growing
    // the vector entry by entry could move them and leave those references dangling.
    out.resize(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Json& call = v[i];
        const std::string where = "[" + std::to_string(i) + "]: ";
        if (!call.is_object()) throw FieldError(where + "expected {\"target\", \"component\", \"method\"}, found " + JsonKind(call));
        for (auto it = call.begin(); it != call.end(); ++it)
            if (it.key() != "target" && it.key() != "component" && it.key() != "method")
                throw FieldError(where + "unknown key \"" + it.key() + "\" (a call has target, component and method)");
        // A target only has to be present here, whatever its JSON kind; resolving it is the
        // context's job.
        for (const char* key : {"target", "component", "method"})
            if (!call.contains(key) || (std::string(key) != "target" && !call[key].is_string()))
                throw FieldError(where + "\"" + key + "\" is missing or not a string");
        PersistentCall& c = out[i];
        c.component = call["component"].get<std::string>();
        c.method = call["method"].get<std::string>();
        ctx.ResolveObject(call["target"], [&c, where](GameObject* o) {
            if (!o) throw FieldError(where + "a call needs a target object");
            const std::string problem = PersistentCall::Check(*o, c.component, c.method);
            if (!problem.empty()) throw FieldError(where + problem);
            c.target = Ref<GameObject>(o);
        });
    }
}

// Targets are stored as object paths, and an empty reference is written as null.
Json WriteCalls(const std::vector<PersistentCall>& calls) {
    Json a = Json::array();
    for (const PersistentCall& c : calls)
        a.push_back({{"target", c.target ? Json(c.target->Path()) : Json(nullptr)}, {"component", c.component}, {"method", c.method}});
    return a;
}

// Redirects each set target through the context's mapping; component and method are plain names
// and stay as they are.
void RemapCalls(std::vector<PersistentCall>& calls, const RemapContext& ctx) {
    for (PersistentCall& c : calls)
        if (c.target) c.target = Ref<GameObject>(ctx.Map(c.target.get()));
}

} // namespace engine::ui
