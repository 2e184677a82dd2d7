#pragma once
// Where the main loop's wall time goes, summed over frames: device input, game logic (starts,
// fixed and per-frame updates, routines, end-of-frame work), the physics steps and drawing.
// The loop always keeps these figures; reading them costs nothing, so a run can report them.
#include <chrono>

namespace engine {

struct FrameTimings {
    long long frames = 0;
    double input = 0, logic = 0, physics = 0, render = 0; // seconds

    double total() const { return input + logic + physics + render; }
    void Reset() { *this = FrameTimings{}; }
};

// Adds the time since the last Lap() to a figure of the timings.
class FrameStopwatch {
public:
    using Clock = std::chrono::steady_clock;
    FrameStopwatch() : last_(Clock::now()) {}
    void Lap(double& into) {
        const auto now = Clock::now();
        into += std::chrono::duration<double>(now - last_).count();
        last_ = now;
    }

private:
    Clock::time_point last_;
};

} // namespace engine
