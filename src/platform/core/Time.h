#pragma once
// The clocks of the main loop. Read through the static accessors; the values belong to the
// current world. Inside FixedUpdate, deltaTime() is the fixed step, as the game code expects.
namespace engine {

struct TimeState {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    double time = 0.0;          // scaled seconds since the world started
    double unscaledTime = 0.0;  // real seconds since the world started
    double fixedTime = 0.0;     // scaled time of the last fixed step
    double accumulator = 0.0;
    long long frameCount = 0;
    bool inFixedStep = false;
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float timeScale();
    static void SetTimeScale(float scale);
    static float maximumDeltaTime();
    static float time();
    static float unscaledTime();
    static float fixedTime();
    static float realtimeSinceStartup();
    static long long frameCount();
};

} // namespace engine
