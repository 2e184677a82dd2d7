/*
 * Gives driving tests a world with flat ground and turns a car's run into a list of samples. The
 * constructor resets the shared car settings and layers before anything is spawned, and the
 * destructor resets the settings again. Drive repeats script, Step and Sample; Step advances the
 * world and the fixture's own clock together, so time carries on from one call to the next.
 */
#include "support/DrivingFixture.h"

#include "platform/carpackage/CarPackageRegistration.h"
#include "platform/carpackage/CarSettings.h"
#include "platform/core/Layers.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

using namespace engine;

namespace testsupport {

int DriveSample::grounded() const {
    int n = 0;
    for (const WheelSample& w : wheels) n += w.grounded ? 1 : 0;
    return n;
}

DrivingFixture::DrivingFixture(float size) {
    RegisterCarPackageTypes();
    CarSettings::Reset();
    Layers::ResetToDefaults();
    GameObject& ground = world.CreateGameObject("Ground");
    // The box is 1 thick and centred at -0.5, which puts its top at y = 0.
    ground.transform().SetPosition(Vector3(0, -0.5f, 0));
    ground.AddComponent<BoxCollider>().size = Vector3(size, 1, size);
}

DrivingFixture::~DrivingFixture() { CarSettings::Reset(); }

CarController& DrivingFixture::AddCar(const CarSpec& carSpec, Vector3 position, Quaternion rotation) {
    GameObject& car = SpawnCar(world, carSpec, position, rotation);
    CarController& controller = *car.GetComponent<CarController>();
    controller.externalController = true;
    controller.canControl = true;
    return controller;
}

void DrivingFixture::Step(int steps) {
    for (int i = 0; i < steps; ++i) {
        world.Frame(world.time().fixedDeltaTime);
        time_ += world.time().fixedDeltaTime;
    }
}

DriveSample DrivingFixture::Sample(const CarController& car, float time) {
    DriveSample s;
    s.time = time;
    s.speed = car.speed;
    s.position = car.transform().position();
    s.heading = car.transform().eulerAngles().y;
    if (const Rigidbody* rb = car.rigid())
        s.yawRate = Vec::Dot(rb->angularVelocity(), Vec::up) * Mathf::Rad2Deg;
    const auto wheels = car.wheels();
    // A wheel that is missing or touches nothing keeps the default sample: not grounded, both
    // slips zero.
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        WheelHit hit;
        if (wheels[i] && wheels[i]->GetGroundHit(hit))
            s.wheels[i] = WheelSample{true, hit.forwardSlip, hit.sidewaysSlip};
    }
    return s;
}

std::vector<DriveSample> DrivingFixture::Drive(CarController& car, float seconds, const DriveScript& script) {
    std::vector<DriveSample> samples;
    const float dt = world.time().fixedDeltaTime;
    // Adding 0.5 rounds to the nearest step: with a dt of 0.02, a quotient of 99.99 gives 100
    // steps, not 99.
    const int steps = static_cast<int>(seconds / dt + 0.5f);
    samples.reserve(steps);
    for (int i = 0; i < steps; ++i) {
        // The script gets the time before the step and the sample the time after it, so a new
        // fixture's first sample is at dt.
        if (script) script(time_, car);
        Step();
        samples.push_back(Sample(car, time_));
    }
    return samples;
}

void LaunchAt(CarController& car, float kmh) {
    const float v = kmh / 3.6f;
    car.rigid()->SetVelocity(car.transform().forward() * v);
    // Rim speed matches road speed, so the wheels start without slip: 90 km/h is 25 m/s, or 50
    // rad/s at radius 0.5.
    for (WheelCollider* w : car.wheels())
        if (w) w->state().omega = v / w->radius;
}

} // namespace testsupport
