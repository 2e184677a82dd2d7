#pragma once
// What a UI control does when it fires (a click, a changed value): the calls the scene file
// binds, each a registered action of a component on some object, then the listeners code adds.
//
// In a scene file an event is a list of calls:
//   "onClick": [{"target": "Race HUD", "component": "Tolvex.RaceUI", "method": "PauseResume"}]
// The target is an object path like any reference; the component is its registered type name
// (or the short name); the method one of the type's registered actions. A call that names an
// unknown type, a type its object does not carry or an action the type does not have fails the
// load with one line naming file, object and field.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace engine::ui {

struct PersistentCall {
    Ref<GameObject> target;
    std::string component;
    std::string method;

    // The reason this call cannot run on `target` ("" when it can).
    static std::string Check(const GameObject& target, const std::string& component, const std::string& method);
    // Runs the action; a target gone since the load, or a component removed, gets one error
    // line (once per call) and nothing else happens.
    void Invoke() const;

private:
    mutable bool reported_ = false;
};

void ReadCalls(const Json& v, std::vector<PersistentCall>& out, ReadContext& ctx);
Json WriteCalls(const std::vector<PersistentCall>& calls);
void RemapCalls(std::vector<PersistentCall>& calls, const RemapContext& ctx);

template <typename... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    std::vector<PersistentCall> calls;

    UiEvent() = default;
    // A copy (a template placed, an object copied) takes the scene's calls only: listeners
    // belong to the code that added them on the live object.
    UiEvent(const UiEvent& other) : calls(other.calls) {}
    UiEvent& operator=(const UiEvent& other) {
        calls = other.calls;
        return *this;
    }

    int AddListener(Listener listener) {
        listeners_.push_back({nextId_, std::move(listener)});
        return nextId_++;
    }
    void RemoveListener(int id) { std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; }); }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }

    void Invoke(Args... args) const {
        for (const PersistentCall& c : calls) c.Invoke();
        // A listener may add or remove listeners; this call runs the ones there were.
        const std::vector<Entry> now = listeners_;
        for (const Entry& e : now) e.listener(args...);
    }

private:
    struct Entry {
        int id;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 1;
};

} // namespace engine::ui

namespace engine {

template <typename... Args> struct FieldCodec<ui::UiEvent<Args...>> {
    static void Read(const Json& v, ui::UiEvent<Args...>& out, ReadContext& ctx) { ui::ReadCalls(v, out.calls, ctx); }
    static void Remap(ui::UiEvent<Args...>& v, const RemapContext& ctx) { ui::RemapCalls(v.calls, ctx); }
    static Json Write(const ui::UiEvent<Args...>& v) { return ui::WriteCalls(v.calls); }
};

} // namespace engine
