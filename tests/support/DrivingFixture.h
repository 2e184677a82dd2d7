#pragma once
// One world with flat ground for driving tests: cars from the package's stock, inputs from a
// script called before every physics step, and samples of what the car did.
#include <array>
#include <functional>
#include <vector>

#include "platform/carpackage/CarController.h"
#include "platform/carpackage/CarFactory.h"
#include "platform/core/World.h"

namespace testsupport {

struct WheelSample {
    bool grounded = false;
    float forwardSlip = 0;
    float sidewaysSlip = 0;
};

struct DriveSample {
    float time = 0;
    float speed = 0;   // km/h, signed, as the car reports it
    engine::Vector3 position{0, 0, 0};
    float heading = 0; // yaw in degrees, 0..360
    float yawRate = 0; // degrees per second about the world's up
    std::array<WheelSample, 4> wheels; // FL, FR, RL, RR
    int grounded() const;
};

// Sets the car's inputs for the coming step; `t` is the time driven so far.
using DriveScript = std::function<void(float t, engine::CarController& car)>;

class DrivingFixture {
public:
    // Flat ground, its top at y = 0, `size` metres square around the origin.
    explicit DrivingFixture(float size = 8000);
    ~DrivingFixture();

    engine::World world;

    // A stock car standing on the ground, driven by the test (external controller, released).
    engine::CarController& AddCar(const engine::CarSpec& carSpec, engine::Vector3 position = {0, 0, 0},
                                  engine::Quaternion rotation = engine::Quaternion(1, 0, 0, 0));
    // Runs whole fixed steps for `seconds`; the script sets inputs before each, a sample is
    // taken after each.
    std::vector<DriveSample> Drive(engine::CarController& car, float seconds, const DriveScript& script);
    void Step(int steps = 1);
    float time() const { return time_; }
    static DriveSample Sample(const engine::CarController& car, float time);

private:
    float time_ = 0;
};

// Puts the car at `kmh` straight ahead with its wheels rolling, as if it had driven there.
void LaunchAt(engine::CarController& car, float kmh);

} // namespace testsupport
