#pragma once
// Timed sequences as C++20 coroutines, resumed on the main loop:
//
//   engine::Routine Countdown(RaceManager* self) {
//       co_await engine::WaitForSeconds{1.0f};
//       ...
//   }
//   StartCoroutine(Countdown(this));
//
// A routine runs at once up to its first wait. It belongs to the component that started it:
// it stops when that component's object is deactivated or destroyed, or on StopCoroutine.
#include <coroutine>
#include <cstdint>
#include <exception>

namespace engine {

enum class WaitKind : std::uint8_t { None, NextFrame, ScaledSeconds, UnscaledSeconds, FixedStep, Child };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0.0;       // absolute time on the clock of `wait`
        long long frame = 0;      // frame in which the routine suspended
        std::coroutine_handle<promise_type> child;
        bool finished = false;

        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            finished = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }
    explicit operator bool() const { return static_cast<bool>(handle_); }

    // Awaiting a routine inside another runs it as a child: the parent resumes once it ends.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<promise_type> parent);
    void await_resume() const noexcept {}

private:
    Handle handle_;
};

// Identifies one started routine for StopCoroutine; 0 means none.
using RoutineId = std::uint64_t;

namespace detail {
void Suspend(Routine::Handle h, WaitKind kind, double seconds);
void AdoptChild(Routine::Handle parent, Routine::Handle child);
} // namespace detail

struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};

// Resume at the next frame's routine pass.
struct NextFrame : WaitBase {
    void await_suspend(Routine::Handle h) const noexcept { detail::Suspend(h, WaitKind::NextFrame, 0); }
};

// Resume once this many seconds of scaled time have passed (never while paused).
struct WaitForSeconds : WaitBase {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const noexcept { detail::Suspend(h, WaitKind::ScaledSeconds, seconds); }
};

// Resume once this many seconds of real time have passed, whatever the time scale.
struct WaitForSecondsRealtime : WaitBase {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const noexcept { detail::Suspend(h, WaitKind::UnscaledSeconds, seconds); }
};

// Resume right after the next fixed step (its physics and contacts included).
struct WaitForFixedUpdate : WaitBase {
    void await_suspend(Routine::Handle h) const noexcept { detail::Suspend(h, WaitKind::FixedStep, 0); }
};

inline void Routine::await_suspend(std::coroutine_handle<promise_type> parent) {
    detail::AdoptChild(parent, release());
}

} // namespace engine
