/*
 * Collects raw presses, moves and axis values between frames and turns them, once per NewFrame,
 * into the answers read until the next one. NewFrame settles keys, mouse deltas, touches, smoothed
 * axes and tilt in that order, because touches and axes read the key results of the same frame.
 * Named look-ups go through Entries to the axis table and combine what they find there; pad axes
 * and scripted axis values are read as they stand. SetAxes has to come first for the names in the
 * table to be found.
 */
#include "platform/input/InputState.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace engine {

namespace {

bool IsPadButton(KeyCode key) {
    const int k = static_cast<int>(key);
    const int first = static_cast<int>(KeyCode::JoystickButton0);
    return k >= first && k < first + kJoystickButtonCount;
}

float MaxMagnitude(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

constexpr std::int64_t kMouseTouch = -1;
constexpr const char* kTiltAxis = "Tilt";

} // namespace

InputState::InputState() = default;

void InputState::SetAxes(AxisTable table) {
    table_ = std::move(table);
    axesLoaded_ = true;
    byName_.clear();
    // The cached slots point at the vectors just destroyed with byName_, so they have to go with
    // it.
    recent_ = {};
    for (std::size_t i = 0; i < table_.axes.size(); ++i) byName_[table_.axes[i].name].push_back(static_cast<int>(i));
    smoothed_.assign(table_.axes.size(), 0.0f);
    reportedUnknown_.clear();
    axesAtRest_ = true;
    // A finite, non-negative gravity leaves a resting axis at 0, which is what lets NewFrame skip
    // smoothing while no key is live.
    axesSettle_ = std::all_of(table_.axes.begin(), table_.axes.end(), [](const AxisDef& d) {
        return d.source != AxisSource::Keys || (std::isfinite(d.gravity) && d.gravity >= 0.0f);
    });
    padsRestAtZero_ = std::all_of(table_.axes.begin(), table_.axes.end(), [](const AxisDef& d) {
        return d.source != AxisSource::Gamepad || d.dead >= 0.0f;
    });
    auto tilt = byName_.find(kTiltAxis);
    tiltEntries_ = tilt == byName_.end() ? std::vector<int>{} : tilt->second;
}

void InputState::Reset() {
    slots_ = {};
    anyKey_ = anyKeyDown_ = false;
    pads_.clear();
    scriptedAxes_.clear();
    scriptedAcceleration_ = acceleration_ = Vector3(0);
    mousePosition_ = mouseDelta_ = frameMouseDelta_ = wheel_ = frameWheel_ = Vector2(0);
    tracks_.clear();
    touches_.clear();
    std::fill(smoothed_.begin(), smoothed_.end(), 0.0f);
    keysLive_ = false;
    axesAtRest_ = true;
}

const InputState::Slot& InputState::slot(KeyCode key) const {
    const int k = static_cast<int>(key);
    // An out-of-range key lands on slot 0, which TurnKeys never visits, so it reads as up instead
    // of indexing past the array.
    return slots_[static_cast<std::size_t>(k >= 0 && k < kKeyCodeCount ? k : 0)];
}

InputState::Slot& InputState::slot(KeyCode key) {
    return const_cast<Slot&>(static_cast<const InputState*>(this)->slot(key));
}

// ---- devices ----------------------------------------------------------------------------------

void InputState::DeviceKey(KeyCode key, bool down) {
    // Pad buttons are refused here because TurnKeys derives their device state from pads_ and
    // would ignore the slot's flag.
    if (key == KeyCode::None || IsPadButton(key)) return;
    Slot& s = slot(key);
    // Only a change from up to down counts as a press, so keyboard auto-repeat makes no new one.
    if (down && !s.device) s.sawDown = true;
    s.device = down;
    keysLive_ = true;
}

void InputState::ReleaseDeviceKeys() {
    // held is left alone, so the next TurnKeys sees the change and reports a release for keys no
    // script holds.
    for (auto& s : slots_) s.device = false;
}

void InputState::DeviceMouseMove(Vector2 position, Vector2 delta) {
    mousePosition_ = position;
    mouseDelta_ += delta;
}

void InputState::DeviceMouseWheel(Vector2 delta) { wheel_ += delta; }

void InputState::DeviceFinger(std::int64_t finger, Vector2 position, bool down) {
    // Lifted tracks are passed over, so a finger that lands again under the same id starts a new
    // touch while the old one still plays out its end.
    auto it = std::find_if(tracks_.begin(), tracks_.end(),
                           [&](const TouchTrack& t) { return t.source == finger && t.down; });
    if (down && it == tracks_.end()) {
        StartTouch(finger, position);
        return;
    }
    if (it == tracks_.end()) return;
    it->position = position;
    if (!down) it->down = false;
}

InputState::Pad* InputState::FindPad(int id) {
    for (auto& p : pads_)
        if (p.id == id) return &p;
    return nullptr;
}

void InputState::PadConnected(int id) {
    if (!FindPad(id)) pads_.push_back(Pad{id});
}

void InputState::PadDisconnected(int id) {
    std::erase_if(pads_, [id](const Pad& p) { return p.id == id; });
}

void InputState::PadButton(int id, int button, bool down) {
    Pad* pad = FindPad(id);
    if (!pad || button < 0 || button >= kJoystickButtonCount) return;
    // The press is noted before the stored button changes, since the comparison needs the old
    // state.
    if (down && !pad->buttons[static_cast<std::size_t>(button)]) slot(JoystickButton(button)).sawDown = true;
    keysLive_ = true;
    pad->buttons[static_cast<std::size_t>(button)] = down;
}

void InputState::PadAxisValue(int id, PadAxis axis, float value) {
    if (Pad* pad = FindPad(id); pad && axis != PadAxis::Count)
        pad->axes[static_cast<std::size_t>(axis)] = std::clamp(value, -1.0f, 1.0f);
}

float InputState::PadValue(PadAxis axis) const {
    float v = 0.0f;
    for (const auto& p : pads_) v = MaxMagnitude(v, p.axes[static_cast<std::size_t>(axis)]);
    return v;
}

// ---- scripts ----------------------------------------------------------------------------------

void InputState::ScriptKey(KeyCode key, bool down) {
    if (key == KeyCode::None) return;
    Slot& s = slot(key);
    if (down && !s.scripted) s.sawDown = true;
    s.scripted = down;
    keysLive_ = true;
}

void InputState::ScriptAxis(const std::string& name, std::optional<float> value) {
    if (value) scriptedAxes_[name] = *value;
    else scriptedAxes_.erase(name);
}

void InputState::ScriptMousePosition(Vector2 position) {
    // The delta is worked out from the old position before the call overwrites it: going from (10,
    // 10) to (30, 15) adds (20, 5).
    DeviceMouseMove(position, position - mousePosition_);
}

void InputState::ClearScripted() {
    for (auto& s : slots_) s.scripted = false;
    scriptedAxes_.clear();
    scriptedAcceleration_ = Vector3(0);
}

// ---- the frame --------------------------------------------------------------------------------

void InputState::NewFrame(float dt) {
    // A negative step becomes 0, but NaN passes through std::max in this argument order; the test
    // before SmoothAxes then runs the smoothing instead of skipping it.
    dt = std::max(dt, 0.0f);
    anyKey_ = anyKeyDown_ = false;
    // Idle keys stay as they are, so with every key idle (and no pad to read) the pass is skipped.
    if (keysLive_ || !pads_.empty()) TurnKeys();

    frameMouseDelta_ = mouseDelta_;
    mouseDelta_ = Vector2(0);
    frameWheel_ = wheel_;
    wheel_ = Vector2(0);
    UpdateTouches();

    // Resting axes with no key held only fall back to the zero they are at.
    if (keysLive_ || !axesAtRest_ || !axesSettle_ || !(dt >= 0.0f)) SmoothAxes(dt);

    float tilt = 0.0f;
    // Devices bound to the tilt axis act as a lean along x added to the scripted acceleration; the
    // strongest entry wins.
    for (int i : tiltEntries_) tilt = MaxMagnitude(tilt, EntryValue(table_.axes[static_cast<std::size_t>(i)], smoothed_[static_cast<std::size_t>(i)], false));
    acceleration_ = scriptedAcceleration_ + Vector3(tilt, 0, 0);
}

void InputState::TurnKeys() {
    bool live = false;
    for (int k = 1; k < kKeyCodeCount; ++k) {
        Slot& s = slots_[static_cast<std::size_t>(k)];
        const KeyCode key = static_cast<KeyCode>(k);
        bool device = s.device;
        if (IsPadButton(key)) {
            const auto b = static_cast<std::size_t>(k - static_cast<int>(KeyCode::JoystickButton0));
            // One pad holding the button is enough; it comes up when the last such pad lets go or
            // is disconnected.
            device = std::any_of(pads_.begin(), pads_.end(), [b](const Pad& p) { return p.buttons[b]; });
        }
        // Most keys are idle: released before and nothing new, so they stay as they are.
        if (!(device || s.scripted || s.sawDown || s.held || s.down || s.up)) continue;
        const bool previous = s.held;
        s.held = device || s.scripted;
        // A tap that began and ended between two frames has held false and sawDown true, so down
        // and up are both set for this one frame. A longer press gives down now and up in the
        // frame where it is let go.
        s.down = !previous && (s.held || s.sawDown);
        s.up = (previous || s.sawDown) && !s.held;
        s.sawDown = false;
        anyKey_ = anyKey_ || s.held;
        anyKeyDown_ = anyKeyDown_ || s.down;
        // The edge flags count as live too, so one more pass follows to clear them after a
        // release.
        live = live || s.held || s.down || s.up;
    }
    keysLive_ = live;
}

void InputState::SmoothAxes(float dt) {
    bool rest = true;
    for (std::size_t i = 0; i < table_.axes.size(); ++i) {
        const AxisDef& def = table_.axes[i];
        if (def.source != AxisSource::Keys) continue;
        const float target = ((Key(def.positive) || Key(def.altPositive)) ? 1.0f : 0.0f) -
                             ((Key(def.negative) || Key(def.altNegative)) ? 1.0f : 0.0f);
        float& v = smoothed_[i];
        if (target != 0.0f) {
            // snap drops the leftover of the opposite direction, so going from 0.6 towards -1
            // starts at 0 instead of first gliding back.
            if (def.snap && v * target < 0.0f) v = 0.0f;
            v = Mathf::MoveTowards(v, target, def.sensitivity * dt);
        } else {
            v = Mathf::MoveTowards(v, 0.0f, def.gravity * dt);
        }
        rest = rest && v == 0.0f && !std::signbit(v);
    }
    axesAtRest_ = rest;
}

InputState::TouchTrack& InputState::StartTouch(std::int64_t source, Vector2 position) {
    TouchTrack t;
    t.source = source;
    t.fingerId = FreeFingerId();
    t.position = t.lastPosition = position;
    tracks_.push_back(t);
    return tracks_.back();
}

int InputState::FreeFingerId() const {
    // Takes the lowest number no running touch uses: with 0 and 2 taken, the next finger is 1.
    // Numbers of ended touches are free again.
    for (int id = 0;; ++id)
        if (std::none_of(tracks_.begin(), tracks_.end(),
                         [id](const TouchTrack& t) { return !t.ended && t.fingerId == id; }))
            return id;
}

void InputState::UpdateTouches() {
    std::erase_if(tracks_, [](const TouchTrack& t) { return t.ended; });
    // The mouse's left button is a finger on desktop.
    const Slot& left = slot(KeyCode::Mouse0);
    auto mouse = std::find_if(tracks_.begin(), tracks_.end(), [](const TouchTrack& t) { return t.source == kMouseTouch; });
    if (left.down && mouse == tracks_.end()) {
        TouchTrack& t = StartTouch(kMouseTouch, mousePosition_);
        // A click shorter than a frame has down set but held clear; the touch then shows Began now
        // and Ended in the next frame.
        t.down = left.held;
    } else if (mouse != tracks_.end()) {
        mouse->position = mousePosition_;
        if (!left.held) mouse->down = false;
    }

    touches_.clear();
    for (auto& t : tracks_) {
        Touch out;
        out.fingerId = t.fingerId;
        out.position = t.position;
        out.deltaPosition = t.position - t.lastPosition;
        // fresh is tested before down so that a touch lifted within its first frame still shows
        // Began, with Ended following a frame later.
        if (t.fresh) {
            out.phase = TouchPhase::Began;
            t.fresh = false;
        } else if (!t.down) {
            out.phase = TouchPhase::Ended;
            t.ended = true;
        } else {
            out.phase = t.position != t.lastPosition ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        t.lastPosition = t.position;
        touches_.push_back(out);
    }
}

// ---- named axes and buttons -------------------------------------------------------------------

float InputState::EntryValue(const AxisDef& def, float smoothed, bool raw) const {
    float v = 0.0f;
    switch (def.source) {
    case AxisSource::Keys:
        // Raw reads the keys directly and skips smoothing, dead zone and invert, so the answer is
        // -1, 0 or 1.
        if (raw)
            return ((Key(def.positive) || Key(def.altPositive)) ? 1.0f : 0.0f) -
                   ((Key(def.negative) || Key(def.altNegative)) ? 1.0f : 0.0f);
        v = smoothed;
        if (std::fabs(v) < def.dead) v = 0.0f;
        return def.invert ? -v : v;
    case AxisSource::Mouse:
        v = def.mouseAxis == MouseAxis::X ? frameMouseDelta_.x
            : def.mouseAxis == MouseAxis::Y ? frameMouseDelta_.y
                                            : frameWheel_.y;
        v *= def.sensitivity;
        if (std::fabs(v) < def.dead) v = 0.0f;
        return def.invert ? -v : v;
    case AxisSource::Gamepad: {
        v = PadValue(def.padAxis);
        const float magnitude = std::fabs(v);
        // Rescaled past the dead zone so a stick still glides from 0 instead of jumping to it.
        if (magnitude <= def.dead) return 0.0f;
        // With dead 0.2 and sensitivity 1, a stick at -0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and
        // copysign makes it -0.5.
        v = std::copysign((magnitude - def.dead) / (1.0f - def.dead), v) * def.sensitivity;
        return def.invert ? -v : v;
    }
    }
    return 0.0f;
}

// Looks in three steps, cheapest first: the address of the caller's string, the names in recent_,
// then the hash table. The cached pointers hold because unordered_map keeps its elements in place
// when it grows, and byName_ changes only in SetAxes, which clears the cache.
const std::vector<int>* InputState::Entries(const std::string& name, bool scriptedToo) {
    // An empty list, not null, answers for a name known only to the script, so that Axis goes on
    // to add the scripted value.
    static const std::vector<int> none;
    for (Recent& r : recent_)
        if (r.asked == &name) {
            if (r.entries && r.name == name) return r.entries;
            // The string at that address now reads otherwise: forget the address.
            r.asked = nullptr;
            break;
        }
    for (Recent& r : recent_)
        if (r.entries && r.name == name) {
            r.asked = &name;
            return r.entries;
        }
    if (auto it = byName_.find(name); it != byName_.end()) {
        Recent& slot = recent_[recentNext_++ % recent_.size()];
        slot.name = name;
        slot.entries = &it->second;
        slot.asked = &name;
        return slot.entries;
    }
    if (scriptedToo && scriptedAxes_.count(name)) return &none;
    // insert succeeds only the first time, which limits the log to one error per name until
    // SetAxes clears the set.
    if (reportedUnknown_.insert(name).second)
        Log::Error("Input axis \"" + name + "\" is not set up in the input axes file");
    return nullptr;
}

float InputState::Axis(const std::string& name, bool raw) {
    const std::vector<int>* entries = Entries(name, true);
    if (!entries) return 0.0f;
    float v = 0.0f;
    for (int i : *entries) {
        const auto idx = static_cast<std::size_t>(i);
        v = MaxMagnitude(v, EntryValue(table_.axes[idx], smoothed_[idx], raw));
    }
    // The script competes with the devices by magnitude and does not override them: a scripted 0.5
    // against a key axis at -1 gives -1.
    if (auto it = scriptedAxes_.find(name); it != scriptedAxes_.end()) v = MaxMagnitude(v, it->second);
    return v;
}

// Button, ButtonDown and ButtonUp differ only in the key test passed in. Only the positive keys of
// key entries count, so a negative key moves the axis without pressing the button, and a scripted
// axis value presses nothing.
bool InputState::AnyButton(const std::string& name, bool (InputState::*test)(KeyCode) const) {
    const std::vector<int>* entries = Entries(name, false);
    if (!entries) return false;
    for (int i : *entries) {
        const AxisDef& d = table_.axes[static_cast<std::size_t>(i)];
        if (d.source == AxisSource::Keys && ((this->*test)(d.positive) || (this->*test)(d.altPositive))) return true;
    }
    return false;
}

bool InputState::Button(const std::string& name) { return AnyButton(name, &InputState::Key); }
bool InputState::ButtonDown(const std::string& name) { return AnyButton(name, &InputState::KeyDown); }
bool InputState::ButtonUp(const std::string& name) { return AnyButton(name, &InputState::KeyUp); }

} // namespace engine
