/*
 * Answers the game's input queries from one process-wide InputState, kept in step with the current
 * world's clock. Each query goes through Ready, which syncs the state before reading it: the first
 * query of a frame turns the state over, and later ones find it current. Scripted setters only
 * attach to the world, so they change the state without starting a frame. With no current world
 * nothing is synced, and queries read the state as it was left.
 */
#include "platform/input/Input.h"

#include <filesystem>

#include "platform/core/Resources.h"
#include "platform/core/World.h"

namespace engine {

namespace {

// The point the shared state was last brought to; the time is kept so that the next turnover knows
// how long it covers.
struct Clock {
    std::uint64_t world = 0; // the world's serial: a new world may reuse a gone one's address
    long long frame = 0;
    double unscaled = 0.0;
};

InputState& State() {
    static InputState state;
    return state;
}

Clock& LastSync() {
    static Clock clock;
    return clock;
}

InputState& Ready() {
    Input::Sync();
    InputState& s = State();
    if (!s.hasAxes()) {
        // The flag outlives worlds and resets, so a missing or faulty axes file costs one read and
        // one logged error, not one per query.
        static bool tried = false;
        if (!tried) {
            tried = true;
            Input::LoadAxes((std::filesystem::path(Resources::AssetRoot()) / "input" / "axes.json").string());
        }
    }
    return s;
}

// Counts up from Mouse0, so the enumerators of the three buttons must stay consecutive: button 2
// gives Mouse0 + 2. Other numbers become None.
KeyCode MouseKey(int button) {
    if (button < 0 || button > 2) return KeyCode::None;
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}

} // namespace

void Input::Attach() {
    const World* world = World::Current();
    if (!world) return;
    Clock& last = LastSync();
    const TimeState& t = world->time();
    // A frame count below the recorded one means the clock was put back, and is treated like a new
    // world.
    if (world->serial() != last.world || t.frameCount < last.frame) {
        State().Reset();
        // Records the present frame as already begun, so a Sync in this same frame starts none;
        // the next delta counts from here.
        last = Clock{world->serial(), t.frameCount, t.unscaledTime};
    }
}

void Input::Sync() {
    const World* world = World::Current();
    if (!world) return;
    Clock& last = LastSync();
    const TimeState& t = world->time();
    // Asked on every input query: once this world's frame is turned over there is nothing to do.
    if (world->serial() == last.world && t.frameCount == last.frame) return;
    Attach();
    if (t.frameCount == last.frame) return;
    // One turnover covers all the time since the last sync: if frame 10 was synced at 2.00 s and
    // the next query comes in frame 13 at 2.05 s, the state advances once, by 0.05 s.
    State().NewFrame(static_cast<float>(t.unscaledTime - last.unscaled));
    last.frame = t.frameCount;
    last.unscaled = t.unscaledTime;
}

InputState& Input::state() { return State(); }

bool Input::LoadAxes(const std::string& path) {
    auto table = LoadAxisTable(path);
    // A failed load leaves the axes already in use untouched.
    if (!table) return false;
    SetAxes(std::move(*table));
    return true;
}

void Input::SetAxes(AxisTable table) { State().SetAxes(std::move(table)); }

void Input::Reset() {
    State().Reset();
    if (const World* w = World::Current()) LastSync() = Clock{w->serial(), w->time().frameCount, w->time().unscaledTime};
}

bool Input::GetKey(KeyCode key) { return Ready().Key(key); }
bool Input::GetKeyDown(KeyCode key) { return Ready().KeyDown(key); }
bool Input::GetKeyUp(KeyCode key) { return Ready().KeyUp(key); }
bool Input::anyKey() { return Ready().anyKey(); }
bool Input::anyKeyDown() { return Ready().anyKeyDown(); }
bool Input::quiet() { return Ready().quiet(); }

float Input::GetAxis(const std::string& name) { return Ready().Axis(name, false); }
float Input::GetAxisRaw(const std::string& name) { return Ready().Axis(name, true); }
bool Input::GetButton(const std::string& name) { return Ready().Button(name); }
bool Input::GetButtonDown(const std::string& name) { return Ready().ButtonDown(name); }
bool Input::GetButtonUp(const std::string& name) { return Ready().ButtonUp(name); }

bool Input::GetMouseButton(int button) { return Ready().Key(MouseKey(button)); }
bool Input::GetMouseButtonDown(int button) { return Ready().KeyDown(MouseKey(button)); }
bool Input::GetMouseButtonUp(int button) { return Ready().KeyUp(MouseKey(button)); }
Vector3 Input::mousePosition() {
    const Vector2 p = Ready().mousePosition();
    return Vector3(p.x, p.y, 0.0f);
}
Vector2 Input::mouseScrollDelta() { return Ready().mouseScrollDelta(); }

int Input::touchCount() { return static_cast<int>(Ready().touches().size()); }
Touch Input::GetTouch(int index) {
    const auto& touches = Ready().touches();
    // Tested as a signed number: the cast below would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int>(touches.size())) return Touch{};
    return touches[static_cast<std::size_t>(index)];
}
Vector3 Input::acceleration() { return Ready().acceleration(); }

// Scripted changes attach first, so that a change made before a new world's first frame is not
// wiped by the reset that world's first query would otherwise bring.
void Input::SetScriptedKey(KeyCode key, bool down) {
    Attach();
    State().ScriptKey(key, down);
}
void Input::SetScriptedAxis(const std::string& name, float value) {
    Attach();
    State().ScriptAxis(name, value);
}
void Input::ClearScriptedAxis(const std::string& name) {
    Attach();
    State().ScriptAxis(name, std::nullopt);
}
void Input::SetScriptedMousePosition(Vector2 position) {
    Attach();
    State().ScriptMousePosition(position);
}
void Input::SetScriptedMouseButton(int button, bool down) { SetScriptedKey(MouseKey(button), down); }
void Input::SetScriptedAcceleration(Vector3 value) {
    Attach();
    State().ScriptAcceleration(value);
}
void Input::ClearScripted() {
    Attach();
    State().ClearScripted();
}

} // namespace engine
