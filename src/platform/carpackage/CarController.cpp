/*
 * Runs the car in two loops. FixedUpdate turns pedals, speed and direction into an engine torque,
 * splits it over the driven wheels, then sets brakes, steer angles and tyre grip before CarAssists
 * adds its forces; Update only places the visual wheels. Awake must come first, since it finds the
 * body and the wheels and records the tyre stiffness that ApplyGrip scales. Gear, shift timer,
 * nitro and the per-wheel aid shares carry over from one step to the next.
 */
#include "platform/carpackage/CarController.h"

#include <algorithm>
#include <cmath>

#include "platform/carpackage/CarAssists.h"
#include "platform/carpackage/CarInput.h"
#include "platform/carpackage/Drivetrain.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace engine {

namespace {

// Below this speed (km/h) a car counts as standing: full brake selects reverse, throttle
// selects forward again.
constexpr float kStandstill = 3;
constexpr float kFullBrake = 0.9f;

// std::clamp would pass a NaN through, so anything not finite becomes 0 before it can reach the
// physics.
float Clean(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }

// Share of a wheel's torque an aid keeps once its slip passes the tyre's peak by half: full
// there, none at twice the peak.
float AidShare(float slip, float peak) {
    // With a peak of 0.4 the cut starts at 0.6: a slip of 0.7 keeps half and 0.8 keeps nothing.
    // Slips below zero keep everything.
    const float start = 1.5f * peak;
    if (slip <= start || peak <= 0) return 1;
    return Mathf::Clamp01(1 - (slip - start) / (0.5f * peak));
}

// The torque at which a tyre on its current load reaches its peak grip: more only spins or
// locks the wheel. Aids hold torques just below it.
float GripTorque(const WheelCollider& w, const WheelHit& hit) {
    return 0.97f * w.forwardFriction.extremumValue * w.forwardFriction.stiffness * hit.force * w.radius;
}

// A wheel's slip on its contact: none in the air, where it neither slips nor grips.
float Slip(const WheelHit* hit, bool forward) {
    if (!hit) return 0;
    return forward ? hit->forwardSlip : hit->sidewaysSlip;
}

CarInputProvider*& ProviderSlot() {
    static CarInputProvider* provider = nullptr;
    return provider;
}

} // namespace

void CarPlayerInput::SetProvider(CarInputProvider* provider) { ProviderSlot() = provider; }
CarInputProvider* CarPlayerInput::Provider() { return ProviderSlot(); }

void CarController::Awake() {
    // Defined by the first car, so a scene's cars need no set-up of their own. The average
    // against other surfaces keeps a car's grip on a plain wall; the track's barriers ask for
    // the lower of the two themselves.
    if (!PhysicMaterials::Has(kCarBodyMaterial))
        PhysicMaterials::Define({kCarBodyMaterial, 0.15f, 0.15f, 0.0f});
    rigid_ = GetComponent<Rigidbody>();
    if (!rigid_) Log::Error("Car '" + gameObject().Path() + "' has no Rigidbody; it cannot drive");
    FindWheels();
    const Wheels all = wheels();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const WheelCollider* w = all[i];
        baseStiffness_[i] = w ? Vector2(w->forwardFriction.stiffness, w->sidewaysFriction.stiffness) : Vector2(1);
    }
    // ApplyGrip loops up to this count, so before Awake it leaves the tyres alone instead of
    // setting their stiffness to zero.
    baseStiffnessCount_ = all.size();
}

void CarController::FindWheels() {
    if (frontLeftWheelCollider && frontRightWheelCollider && rearLeftWheelCollider && rearRightWheelCollider) return;
    std::vector<WheelCollider*> found = GetComponentsInChildren<WheelCollider>(true);
    if (found.size() < 4) {
        Log::Error("Car '" + gameObject().Path() + "' needs four wheel colliders, found " + std::to_string(found.size()));
        return;
    }
    // Wheel centres are compared in the car's own space, so its position and heading in the world
    // do not matter.
    auto local = [&](WheelCollider* w) { return transform().InverseTransformPoint(w->transform().TransformPoint(w->center)); };
    // Front to back. With more than four colliders the first two and the last two are used and
    // those between are ignored.
    std::stable_sort(found.begin(), found.end(), [&](WheelCollider* a, WheelCollider* b) { return local(a).z > local(b).z; });
    auto pair = [&](WheelCollider* a, WheelCollider* b, Ref<WheelCollider>& left, Ref<WheelCollider>& right) {
        if (local(a).x > local(b).x) std::swap(a, b);
        // Only empty references are filled, so a wheel that was set beforehand keeps its place.
        if (!left) left = a;
        if (!right) right = b;
    };
    pair(found[0], found[1], frontLeftWheelCollider, frontRightWheelCollider);
    pair(found[found.size() - 2], found[found.size() - 1], rearLeftWheelCollider, rearRightWheelCollider);
}

std::array<WheelCollider*, 4> CarController::wheels() const {
    return {frontLeftWheelCollider.get(), frontRightWheelCollider.get(), rearLeftWheelCollider.get(),
            rearRightWheelCollider.get()};
}

const BehaviorType& CarController::behavior() const {
    const BehaviorType* preset = CarSettings::Instance().selectedBehavior();
    return preset ? *preset : ownBehavior;
}

const CarController::Wheels& CarController::LiveWheels() {
    const std::array<const WheelCollider*, 4> aimed = {frontLeftWheelCollider.target(), frontRightWheelCollider.target(),
                                                       rearLeftWheelCollider.target(), rearRightWheelCollider.target()};
    if (wheelsGone_ != Object::goneCount() || aimed != wheelsAimed_) {
        wheelsKept_ = wheels();
        wheelsAimed_ = aimed;
        wheelsGone_ = Object::goneCount();
    }
    return wheelsKept_;
}

float CarController::finalDriveRatio() const {
    return FinalDriveRatio(rearLeftWheelCollider ? rearLeftWheelCollider.get() : frontLeftWheelCollider.get());
}

float CarController::FinalDriveRatio(const WheelCollider* w) const {
    const float top = gearRatios.empty() ? 1.0f : gearRatios.back();
    return FinalDriveFor(maxspeed, top, maxEngineRPM, w ? w->radius : 0.34f, topGearHeadroom);
}

CarController::Pedals CarController::ReadPedals() {
    if (!canControl) return {0, 0, 0, 1, 1};
    if (!externalController)
        if (CarInputProvider* provider = CarPlayerInput::Provider()) {
            // Filled with the present values first, so an input the provider does not write keeps
            // what it had.
            CarInputs in{throttleInput, brakeInput, steerInput, handbrakeInput, boostInput};
            provider->ReadInputs(*this, in);
            throttleInput = in.throttle;
            brakeInput = in.brake;
            steerInput = in.steer;
            handbrakeInput = in.handbrake;
            boostInput = in.boost;
        }
    // The public fields keep their raw values; only this copy is made finite and clamped for the
    // step.
    return {Clean(throttleInput, 0, 1), Clean(brakeInput, 0, 1), Clean(steerInput, -1, 1), Clean(handbrakeInput, 0, 1),
            std::isfinite(boostInput) ? std::max(boostInput, 1.0f) : 1.0f};
}

void CarController::ChooseDirection(const Pedals& p) {
    // Both tests use the pedals as pressed, before FixedUpdate swaps them for reverse. Selecting
    // reverse needs the car nearly still, but a car in reverse that rolls forwards can select
    // forward at any speed.
    if (direction > 0 && p.brake >= kFullBrake && p.drive < 0.1f && std::fabs(speed) < kStandstill) direction = -1;
    else if (direction < 0 && p.drive >= 0.1f && speed > -kStandstill) direction = 1;
}

// Sets the gear and engineRPM, uses up nitro and returns the torque for all driven wheels
// together, negative when it pushes backwards. The revs come from the average of the driven
// wheels, so wheelspin raises them.
float CarController::EngineTorque(const Wheels& all, float drive, float boost, float dt) {
    const float finalDrive = FinalDriveRatio(all[2] ? all[2] : all[0]);
    float omega = 0;
    int driven = 0;
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2;
        const bool powered = driveType == CarDriveType::AWD || (front == (driveType == CarDriveType::FWD));
        if (powered && all[i]) {
            omega += all[i]->angularVelocity();
            ++driven;
        }
    }
    if (driven) omega /= driven;

    float ratio;
    if (direction < 0) {
        currentGear = -1;
        // The negative ratio turns engine torque into backward wheel torque and makes omega x
        // ratio positive while the wheels turn backwards.
        ratio = -reverseGearRatio;
    } else {
        const int gears = static_cast<int>(gearRatios.size());
        if (gears == 0) return 0;
        currentGear = std::clamp(currentGear, 1, gears);
        shiftTimer_ = std::max(shiftTimer_ - dt, 0.0f);
        if (shiftTimer_ <= 0) {
            const float rpm = WheelRPM(omega, gearRatios[currentGear - 1] * finalDrive);
            int next = NextGear(currentGear, gears, rpm, gearShiftUpRPM, gearShiftDownRPM);
            if (next > currentGear && omega <= 0) next = currentGear;
            if (next != currentGear) {
                currentGear = next;
                shiftTimer_ = gearShiftingTime;
            }
        }
        ratio = gearRatios[currentGear - 1];
    }

    const float wheelRPM = WheelRPM(omega, ratio * finalDrive);
    // Acts like a slipping clutch, so a standing car has revs to pull away with: in the default
    // engine half throttle gives 900 + 0.5 x 2600 = 2200 rpm.
    const float clutchRPM = minEngineRPM + drive * (0.5f * maxEngineRPM - minEngineRPM);
    engineRPM = std::clamp(std::max(wheelRPM, clutchRPM), minEngineRPM, maxEngineRPM);

    float torque = 0;
    if (shiftTimer_ > 0 && direction > 0) {
        torque = 0;
    } else if (drive > 0.01f) {
        const float share = wheelRPM >= maxEngineRPM ? 0.0f : TorqueCurveAt(engineTorqueCurve, engineRPM / maxEngineRPM);
        const float nitro = boost > 1 && NoS > 0 ? boost : 1.0f;
        const float limit = direction > 0 ? maxspeed : maxReverseSpeed;
        // The governor eases the drive off over the last 1.5 % below the limit.
        const float governor = limit > 0 ? Mathf::Clamp01((limit - std::fabs(speed)) / (0.015f * limit)) : 0.0f;
        // At a limit of 200 km/h the governor works over the last 3 km/h, so 198.5 lets half the
        // torque through.
        torque = maxEngineTorque * share * drive * nitro * governor;
    } else if (omega * ratio > 0 && wheelRPM > minEngineRPM) {
        // Wheels turning the way the gear drives them are held back; multiplying by the signed
        // ratio at the end makes this oppose the motion in reverse as well.
        torque = -engineBraking * maxEngineTorque * engineRPM / maxEngineRPM;
    }
    // Drained after the torque is worked out, so the step that uses up the last nitro still gets
    // its boost.
    if (boost > 1 && drive > 0.1f && NoS > 0) NoS = std::max(0.0f, NoS - nosDrainRate * dt);
    return torque * ratio * finalDrive * drivetrainEfficiency;
}

void CarController::DriveWheels(const Wheels& all, float wheelTorque, float handbrake, const BehaviorType& aids) {
    const float frontShare =
        driveType == CarDriveType::FWD ? 1.0f : driveType == CarDriveType::RWD ? 0.0f : Mathf::Clamp01(frontTorqueShare);
    auto axle = [&](WheelCollider* left, WheelCollider* right, float torque, int firstIndex) {
        if (!left || !right) {
            // An axle with a single wheel gives it the whole torque, with no differential or
            // traction control.
            if (left) left->motorTorque = torque;
            if (right) right->motorTorque = torque;
            return;
        }
        // A limited-slip differential moves torque toward the slower wheel.
        const float difference = Mathf::Clamp((left->angularVelocity() - right->angularVelocity()) / 5.0f, -1.0f, 1.0f);
        // Adds to one wheel what it takes from the other. With a torque of 1000, limitedSlip 0.3
        // and the left wheel faster by 5 or more, the bias is 150: 350 left, 650 right. The
        // absolute value keeps this direction under engine braking, where the faster wheel is then
        // braked harder.
        const float bias = Mathf::Clamp01(limitedSlip) * 0.5f * std::fabs(torque) * difference;
        float torques[2] = {0.5f * torque - bias, 0.5f * torque + bias};
        WheelCollider* pair[2] = {left, right};
        for (int i = 0; i < 2; ++i) {
            float& share = tractionShare_[firstIndex + i];
            float target = 1;
            float t = torques[i];
            if (aids.TCS && t != 0) {
                // The wheel's contact, looked up once for its slip and its grip.
                const WheelHit* hit = pair[i]->groundHit();
                const float spin = Slip(hit, true) * (t > 0 ? 1.0f : -1.0f);
                target = AidShare(spin, pair[i]->forwardFriction.extremumSlip);
                if (hit) {
                    const float grip = GripTorque(*pair[i], *hit);
                    t = Mathf::Clamp(t, -grip, grip);
                }
            }
            // Halves the gap each step, so the share goes 1, 0.5, 0.25 towards a target of 0 and
            // recovers the same way, which softens sudden changes in slip.
            share += (target - share) * 0.5f;
            pair[i]->motorTorque = t * share;
        }
    };
    axle(all[0], all[1], wheelTorque * frontShare, 0);
    // Pulling the handbrake declutches the rear axle.
    axle(all[2], all[3], wheelTorque * (1 - frontShare) * (1 - handbrake), 2);
}

void CarController::Brake(const Wheels& all, float pedal, float handbrake, const BehaviorType& aids) {
    const bool abs = aids.ABS;
    for (int i = 0; i < 4; ++i) {
        WheelCollider* w = all[i];
        if (!w) continue;
        const bool rear = i >= 2;
        float torque = pedal * brakeTorque * (rear ? rearBrakeShare : 1.0f);
        float& share = brakeShare_[i];
        float target = 1;
        if (abs && torque > 0) {
            const WheelHit* hit = w->groundHit();
            // AidShare cuts only for positive slip, so the sign is turned. In the air the slip is
            // 0 and the target stays 1.
            target = AidShare(-Slip(hit, true), w->forwardFriction.extremumSlip);
            if (hit) torque = std::min(torque, GripTorque(*w, *hit));
        }
        share += (target - share) * 0.5f;
        torque *= share;
        // Added after the ABS has cut the pedal's torque, so the handbrake can still lock the rear
        // wheels.
        if (rear) torque += handbrake * handbrakeTorque;
        w->brakeTorque = torque;
    }
}

void CarController::Steer(const Wheels& all, float steer, float dt, const BehaviorType& aids) {
    steerNow_ = Mathf::MoveTowards(steerNow_, steer, std::max(steeringSpeed, 0.0f) * dt);
    // With the defaults 70 km/h is halfway, giving 23.5 degrees. If highspeedsteerAngleAtspeed is
    // zero or less, the high-speed lock applies at any speed.
    float lock = Mathf::Lerp(steerAngle, highspeedsteerAngle,
                             highspeedsteerAngleAtspeed > 0 ? std::fabs(speed) / highspeedsteerAngleAtspeed : 1.0f);
    WheelCollider* fl = all[0];
    WheelCollider* fr = all[1];
    if (aids.tractionHelper && fl && fr) {
        const float slide = 0.5f * (std::fabs(Slip(fl->groundHit(), false)) + std::fabs(Slip(fr->groundHit(), false)));
        const float peak = fl->sidewaysFriction.extremumSlip;
        // At strength 0.5 and an aid share of 0.5 the lock shrinks to 0.75 of itself; strength 0
        // changes nothing.
        lock *= 1 - Mathf::Clamp01(aids.tractionHelperStrength) * (1 - AidShare(slide, peak));
    }
    if (fl) fl->steerAngle = steerNow_ * lock;
    if (fr) fr->steerAngle = steerNow_ * lock;
}

void CarController::ApplyGrip(const Wheels& all, const BehaviorType& aids) {
    for (std::size_t i = 0; i < all.size() && i < baseStiffnessCount_; ++i) {
        if (!all[i]) continue;
        const float rear = i >= 2 ? aids.rearSidewaysGrip : 1.0f;
        // Scaled from the recorded stiffness, not the current one: a grip of 1.2 would otherwise
        // multiply again every step, and a change of preset could not restore the tyres.
        all[i]->forwardFriction.stiffness = baseStiffness_[i].x * aids.forwardGrip;
        all[i]->sidewaysFriction.stiffness = baseStiffness_[i].y * aids.sidewaysGrip * rear;
    }
}

void CarController::FixedUpdate() {
    if (!rigid_) return;
    const float dt = Time::deltaTime();
    const Pedals p = ReadPedals();
    speed = Vec::Dot(rigid_->velocity(), transform().forward()) * 3.6f;
    ChooseDirection(p);
    // In reverse the brake pedal drives and the throttle brakes.
    const float drive = direction > 0 ? p.drive : p.brake;
    const float pedal = direction > 0 ? p.brake : p.drive;
    const BehaviorType& aids = behavior();
    const Wheels all = LiveWheels();
    DriveWheels(all, EngineTorque(all, drive, p.boost, dt), p.handbrake, aids);
    Brake(all, pedal, p.handbrake, aids);
    Steer(all, p.steer, dt, aids);
    // Runs after the torques are set, so the grip limits in DriveWheels and Brake use the
    // stiffness written one step earlier.
    ApplyGrip(all, aids);
    CarAssists::Apply(*this, aids, p.handbrake, all, mounts_);
}

void CarController::Update() {
    // Only the look of the wheels is set here, so a world that is not drawn can go without it.
    if (const World* world = gameObject().world(); world && !world->drawn()) {
        RestWhileUndrawn();
        return;
    }
    const auto all = wheels();
    Transform* models[4] = {frontLeftWheelTransform.get(), frontRightWheelTransform.get(), rearLeftWheelTransform.get(),
                            rearRightWheelTransform.get()};
    for (int i = 0; i < 4; ++i) {
        if (!all[i] || !models[i]) continue;
        Vector3 p;
        Quaternion q;
        all[i]->GetWorldPose(p, q);
        models[i]->SetPositionAndRotation(p, q);
    }
}

} // namespace engine
