#include "vehicles/OpponentControl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/carpackage/CarController.h"
#include "platform/core/Layers.h"
#include "platform/core/Noise.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "race/Brakezone.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"

namespace Tolvex {

using engine::Mathf::Clamp;
using engine::Vector3;
namespace Vec = engine::Vec;

namespace {

// Below this speed (in the controller's unit) the car counts as stuck.
constexpr float kStuckSpeed = 3;
constexpr float kStuckBeforeReverse = 3;
constexpr float kReverseSeconds = 3;
constexpr float kRespawnGhostSeconds = 3;
constexpr float kNitroZoneSeconds = 5;
constexpr float kOvertakeLostBehind = 5;
constexpr float kOvertakeLostAway = 20;
// A surface whose normal points up at least this much (within about 45 degrees of vertical)
// is ground a car can drive on: the foot of a climb, a banked turn, a crest's far side. Walls,
// barriers and car sides face sideways.
constexpr float kRoadNormalUp = 0.7f;
// How far the scenery gathered for the sweep reaches beyond its rays, and on ahead (metres).
constexpr float kSceneryReach = 0.75f;
constexpr float kSceneryLead = 6;

bool RaceRunning() {
    const RaceManager* race = RaceManager::instance.get();
    return race && race->raceStarted;
}

// The sign of the point's bearing in the car's frame (degrees, positive to the right): which
// side it lies on. Only a point almost dead ahead or behind needs the arc tangent for that.
float BearingSign(const engine::Transform& car, Vector3 worldPoint) {
    const Vector3 local = car.InverseTransformPoint(worldPoint);
    if (local.x > 0 && !std::isnan(local.z)) return 1;
    if (local.x < 0 && (local.z <= 0 || -local.x > local.z * 1e-20f)) return -1;
    return engine::Mathf::Sign(std::atan2(local.x, local.z) * engine::Mathf::Rad2Deg);
}

// Vec::Angle(a, b) > 90. The dot product settles it unless the two are nearly square.
bool WiderThanSquare(Vector3 a, Vector3 b) {
    const float dot = Vec::Dot(a, b), cross = Vec::Magnitude(Vec::Cross(a, b));
    if (dot < -1e-3f * cross) return true;
    if (dot > 1e-3f * cross) return false;
    return Vec::Angle(a, b) > 90;
}

enum class Side { Front, Left, Right };

// The sweep, in the order its rays are cast: the later side ray wins the avoidance steer.
struct SweepRay {
    float lateral; // origin offset along the car's right axis, in units of forwardLateralDistance
    float yaw;     // degrees about the car's up axis, positive toward its right
    float OpponentControl::*length;
    Side side;
};
constexpr SweepRay kSweep[] = {
    {0, 0, &OpponentControl::forwardDistance, Side::Front},
    {1, 0, &OpponentControl::forwardDistance, Side::Front},
    {-1, 0, &OpponentControl::forwardDistance, Side::Front},
    {0, 30, &OpponentControl::angleDistance, Side::Right},
    {0, -30, &OpponentControl::angleDistance, Side::Left},
    {0, 90, &OpponentControl::sidewayDistance, Side::Right},
    {0, -90, &OpponentControl::sidewayDistance, Side::Left},
};

// A sweep ray's yaw as the sweep uses it: the sine and cosine of half of it, as Quat::AngleAxis
// works them out (its turn about the world's up axis carries them alone), and the ray's
// direction in the car's plane.
struct Turn {
    float halfSin, halfCos;
    float across, along;
};
std::array<Turn, std::size(kSweep)> Turns() {
    std::array<Turn, std::size(kSweep)> turns{};
    for (std::size_t i = 0; i < turns.size(); ++i) {
        const engine::Quaternion q = engine::Quat::AngleAxis(kSweep[i].yaw, Vec::up);
        const float yaw = kSweep[i].yaw * engine::Mathf::Deg2Rad;
        turns[i] = {q.y, q.w, std::sin(yaw), std::cos(yaw)};
    }
    return turns;
}

} // namespace

// ---- creation and the loop ---------------------------------------------------------------

void OpponentControl::Awake() {
    rigid = GetComponent<engine::Rigidbody>();
    stats = GetComponent<Statistics>();
    package_controller = GetComponent<engine::CarController>();
    // A driver that sits switched off on the player's car (ready for the hand-over at the
    // finish) must not take the wheel from the player.
    if (package_controller && enabled()) package_controller->externalController = true;
    randomValue = engine::Random::value() * 100;
}

void OpponentControl::Start() {
    SetDifficulty(difficulty);
    RandomizeAIBehaviour();
}

void OpponentControl::Update() {
    if (!RaceRunning()) return;
    Sensors();
    CheckIfStuck();
}

void OpponentControl::FixedUpdate() {
    if (!RaceRunning() || !stats) return;
    ReadVehicleState();
    NavigateAi();
}

// ---- difficulty ----------------------------------------------------------------------------

void OpponentControl::SetDifficulty(AiDifficulty d) {
    if (d == AiDifficulty::Custom) return;
    difficulty = d;
    // Easy, Meduim, Hard: one gain for throttle and brake, and the ranges the throttle wander
    // and the nitro chance are drawn from (Hard drives without wander).
    struct Preset {
        float gain, wanderLo, wanderHi, nitroLo, nitroHi;
    };
    static constexpr Preset kPresets[] = {
        {0.5f, 0.5f, 0.75f, 0.0f, 0.25f},
        {0.8f, 0.1f, 0.25f, 0.25f, 0.75f},
        {1.0f, 0.0f, 0.0f, 0.5f, 1.0f},
    };
    const int index = static_cast<int>(d) - 1;
    // An unknown preset is kept as the difficulty and changes nothing else.
    if (index < 0 || index >= static_cast<int>(std::size(kPresets))) return;
    const Preset& p = kPresets[index];
    accelerationSensitivity = p.gain;
    brakeSensitivity = p.gain;
    accelerationWander = p.wanderHi > p.wanderLo ? engine::Random::Range(p.wanderLo, p.wanderHi) : p.wanderLo;
    nitroProbability = engine::Random::Range(p.nitroLo, p.nitroHi);
}

void OpponentControl::RandomizeAIBehaviour() {
    if (!randomBehaviour) return;
    wanderRate = engine::Random::Range(0.01f, 0.25f);
    accelerationFluctationRate = engine::Random::Range(0.1f, 1.0f);
}

// ---- navigation ----------------------------------------------------------------------------

void OpponentControl::ReadVehicleState() {
    const bool capped = brakezone || (stats && stats->knockedOut);
    if (engine::CarController* car = package_controller.get()) {
        currentSpeed = car->speed;
        topSpeed = capped ? brakeSpeed : car->maxspeed;
    }
}

void OpponentControl::NavigateAi() {
    engine::CarController* car = package_controller.get();
    if (!car || !car->canControl) return;
    // Mostly the same target as the step before: that keeps its handle, sparing a copy.
    if (!stats) target.reset();
    else if (target != stats->target) target = stats->target;
    // Without a route target there is nothing to aim at; the car keeps its last inputs.
    if (!target) return;
    const engine::Transform& aim = target->transform();
    const engine::Transform& self = transform();

    aproachingAngle = Vec::Angle(aim.forward(), self.forward());
    spinningAngle = rigid ? Vec::Magnitude(rigid->angularVelocity()) * cautionAmount : 0.0f;
    cautionRequired = engine::Mathf::InverseLerp(0, cautionAngle, std::max(spinningAngle, aproachingAngle));
    requiredSpeed = engine::Mathf::Lerp(topSpeed, topSpeed * cautionSpeed, cautionRequired);

    const float time = engine::Time::time();
    const float offset = aiState == AiState::Overtaking
                             ? avoidOffset
                             : maxWanderDistance * (wanderNoise_.At(time * wanderRate, randomValue) * 2 - 1);
    offsetTargetPos = aim.position() + aim.right() * offset;

    throttleSensitvity = requiredSpeed < currentSpeed ? brakeSensitivity : accelerationSensitivity;
    throttle = Clamp((requiredSpeed - currentSpeed) * throttleSensitvity, -1.0f, 1.0f);
    // The wander only ever takes from the throttle's strength.
    throttle *= (1 - accelerationWander) +
                throttleNoise_.At(time * accelerationFluctationRate, randomValue) * accelerationWander;

    steerVector = self.InverseTransformPoint(offsetTargetPos);
    targetAngle = std::atan2(steerVector.x, steerVector.z) * engine::Mathf::Rad2Deg;
    newSteer = SteerFor(targetAngle);
    FeedInput(throttle, throttle, newSteer);
}

float OpponentControl::SteerFor(float angleDegrees) const {
    return Clamp(angleDegrees * steerSensitivity, -1.0f, 1.0f) * engine::Mathf::Sign(currentSpeed);
}

void OpponentControl::FeedInput(float motor, float brake, float steer) {
    float motorInput = Clamp(motor, 0.0f, 1.0f);
    float brakeInput = -Clamp(brake, -1.0f, 0.0f);
    if (reverse) {
        // Full brake with no throttle: the car backs up once it stands.
        motorInput = 0;
        brakeInput = 1;
        steer = -steer;
    }
    const float steerInput = steer + 2 * avoidanceSteer;
    if (engine::CarController* car = package_controller.get()) {
        car->throttleInput = motorInput;
        car->brakeInput = brakeInput;
        car->steerInput = steerInput;
        car->handbrakeInput = 0;
    }
}

// ---- overtaking ------------------------------------------------------------------------------

void OpponentControl::AttemptOvertake() {
    aiState = AiState::Overtaking;
    overtakeNow = true;
    StartCoroutine(OvertakeSteps());
}

engine::Routine OpponentControl::OvertakeSteps() {
    // The flag is shared: a manoeuvre ended meanwhile carries on if a new one set it again.
    while (overtakeNow) {
        overtakeCounter += engine::Time::deltaTime();
        // The rival's place is read once a step: the part met sits below its car's root, so
        // each read works through the hierarchy.
        const engine::GameObject* rival = overtakeTarget.get();
        const Vector3 theirs = rival ? rival->transform().position() : Vector3(0, 0, 0);
        if (overtakeCounter > maxOvertakeTime) {
            overtakeNow = false;
            EndOvertake();
        } else if (rival) {
            // Pass on the left of a car dead ahead or to the right, on the right of one to the left.
            avoidOffset = -overtakeStrength * BearingSign(transform(), theirs);
        }
        if (rival) {
            const Vector3 mine = transform().position();
            const float apart = PositionDifference(mine, theirs);
            if (apart > kOvertakeLostBehind && WiderThanSquare(transform().forward(), theirs - mine)) {
                overtakeNow = false;
                EndOvertake();
            }
            if (apart > kOvertakeLostAway) {
                overtakeNow = false;
                EndOvertake();
            }
        }
        co_await engine::NextFrame{};
    }
}

void OpponentControl::EndOvertake() {
    aiState = AiState::FollowingPath;
    overtakeCounter = 0;
}

float OpponentControl::PositionDifference(Vector3 a, Vector3 b) { return Vec::Distance(a, b); }

// ---- being stuck -----------------------------------------------------------------------------

void OpponentControl::CheckIfStuck() {
    if (!RaceRunning() || !stats || stats->finishedRace || stats->knockedOut) return;
    if (currentSpeed <= kStuckSpeed) {
        stuckTimer += engine::Time::deltaTime();
        if (stuckTimer >= kStuckBeforeReverse && !reverse && somethingFront) Reverse();
    } else {
        stuckTimer = 0;
    }
    // Reversing does not reset the timer: a car still slow afterwards goes back on the route.
    if (stuckTimer >= respawnTime) RespawnRacer();
}

void OpponentControl::Reverse() {
    reverse = true;
    StartCoroutine(ReverseSteps());
}

engine::Routine OpponentControl::ReverseSteps() {
    while (reverse) {
        if (reverseTimer < kReverseSeconds) {
            reverseTimer += engine::Time::deltaTime();
        } else {
            reverse = false;
            reverseTimer = 0;
            // Ends here, not at its next step: a reverse started meanwhile (still stuck, still
            // blocked) would otherwise be timed by both and last half as long.
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

void OpponentControl::RespawnRacer() {
    stuckTimer = 0;
    // Back on the route and facing along it: a reverse still running would back the car off
    // the respawn point, and the stuck timer running meanwhile would soon send it back again.
    reverse = false;
    reverseTimer = 0;
    RaceManager* race = RaceManager::instance.get();
    if (race && stats) race->RespawnRacer(&gameObject(), stats->lastPassedNode.get(), kRespawnGhostSeconds);
}

// ---- nitro -----------------------------------------------------------------------------------

void OpponentControl::UseNitro(float time) {
    if (!enabled() || (stats && stats->knockedOut)) return;
    // Bursts of `time` seconds go to the kit's own car and motorbike controllers (none while
    // something is ahead); a package car spends its own nitro charge, not the driver's.
    (void)time;
}

bool OpponentControl::EnterNitroZone() {
    if (engine::Random::value() > nitroProbability) return false;
    UseNitro(kNitroZoneSeconds);
    return true;
}

// ---- sensing ---------------------------------------------------------------------------------

bool OpponentControl::OnRacer(const engine::GameObject& object) {
    return object.transform().root().gameObject().GetComponent<Statistics>() != nullptr;
}

bool OpponentControl::IsRacer(const engine::GameObject& object) { return IsRacer(object, OnRacer(object)); }

bool OpponentControl::IsRacer(const engine::GameObject& object, bool onRacer) {
    return onRacer && object.layer != engine::Layers::IgnoreCollision;
}

void OpponentControl::Sensors() {
    avoidanceSteer = 0;
    somethingFront = somethingLeft = somethingRight = false;
    const engine::Transform& self = transform();
    // Raised along the world's vertical, whatever the car's tilt.
    const Vector3 origin = self.position() + Vec::up * sensorHeight;
    const Vector3 up = self.up(), forward = self.forward(), right = self.right();
    // Walls and scenery only feed the stuck check, which reads somethingFront at a crawl: at
    // speed the sweep looks for other cars, and at scenery only where it hides one; with no
    // car in reach there is nothing to look at.
    const bool still = currentSpeed <= kStuckSpeed;
    const engine::Rigidbody* own = rigid.get();

    SweepMemo& memo = sweepMemo_;
    // Looked up once for the sweep rather than by each query.
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(engine::World::Require());
    const std::uint64_t version = physics.queryVersion();
    const bool hitsTriggers = physics.queriesHitTriggers;
    const float lengths[4] = {forwardDistance, forwardLateralDistance, angleDistance, sidewayDistance};
    // Bit for bit: a zero of the other sign need not give the same hits.
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const bool reuse = memo.valid && memo.version == version && memo.hitsTriggers == hitsTriggers &&
                       memo.still == still && memo.own == own && same(memo.origin, origin) && same(memo.up, up) &&
                       same(memo.forward, forward) && same(memo.right, right) && same(memo.lengths, lengths);
    if (!reuse) {
        memo.valid = true;
        memo.version = version;
        memo.hitsTriggers = hitsTriggers;
        memo.still = still;
        memo.own = own;
        memo.origin = origin, memo.up = up, memo.forward = forward, memo.right = right;
        std::memcpy(memo.lengths, lengths, sizeof lengths);
        for (SweepMemo::Ray& r : memo.rays) r = SweepMemo::Ray{};
    }

    // Only cars whose boxes come near the fan of rays can be met. The rays lie in the car's
    // plane: the box of their starts and ends there (x across, z along), widened for rounding,
    // bounds them in the world. Rays too long to bound look at every car.
    static const std::array<Turn, std::size(kSweep)> kTurns = Turns();
    // The box in the car's plane changes only with the rays' lengths.
    FanBox& fan = fanBox_;
    if (!fan.known || !same(fan.lengths, lengths)) {
        fan.known = true;
        std::memcpy(fan.lengths, lengths, sizeof lengths);
        float x0 = 0, x1 = 0, z0 = 0, z1 = 0;
        bool any = false;
        for (std::size_t i = 0; i < std::size(kSweep); ++i) {
            const SweepRay& ray = kSweep[i];
            const float length = this->*ray.length;
            if (!(length > 0)) continue; // cast as nothing
            const float start = ray.lateral * forwardLateralDistance;
            const float endX = start + length * kTurns[i].across, endZ = length * kTurns[i].along;
            if (!any) x0 = x1 = start, z0 = z1 = 0, any = true;
            x0 = std::min({x0, start, endX}), x1 = std::max({x1, start, endX});
            z0 = std::min({z0, endZ}), z1 = std::max({z1, endZ});
        }
        fan.any = any;
        fan.x0 = x0, fan.x1 = x1, fan.z0 = z0, fan.z1 = z1;
    }
    if (!fan.any) return;
    engine::MovingNearby& near = nearCars_;
    // Kept from the sweep the answers come from, the cars near it still are. At a crawl the
    // rays look at the walls as well, among the scenery gathered around the fan.
    if (!reuse) {
        const float x0 = fan.x0, x1 = fan.x1, z0 = fan.z0, z1 = fan.z1;
        const float slack = 0.01f + 1e-3f * ((x1 - x0) + (z1 - z0));
        const float halfX = 0.5f * (x1 - x0) + slack, halfZ = 0.5f * (z1 - z0) + slack;
        const Vector3 centre = origin + right * (0.5f * (x0 + x1)) + forward * (0.5f * (z0 + z1));
        Vector3 half = glm::abs(right) * halfX + glm::abs(forward) * halfZ;
        if (!std::isfinite(centre.x + centre.y + centre.z + half.x + half.y + half.z)) half = Vector3(engine::Mathf::Infinity);
        memo.noneNear = !physics.MovingNear(centre - half, centre + half, own, near);
        // The rays start on the car's cross line, forwardLateralDistance either side of the origin.
        const Vector3 across = glm::abs(right) * std::fabs(forwardLateralDistance) + Vector3(slack);
        scenery_.lo = centre - half, scenery_.hi = centre + half;
        scenery_.startLo = origin - across, scenery_.startHi = origin + across;
        // Kept longest when it reaches on along the way the car heads.
        scenery_.reach = kSceneryReach;
        scenery_.lead = Vector3(forward.x, 0, forward.z) * kSceneryLead;
    }
    if (memo.noneNear && !still) return; // only walls could be met, and none is looked for

    // The turn about the car's up axis that Quat::AngleAxis(yaw, up) gives, without its sine
    // and cosine per ray.
    const Vector3 axis = Vec::Normalized(up);
    // What ray i met, unless nothing or the road; `racer` tells whether that is a racer.
    auto look = [&](int i, bool& racer) -> engine::GameObject* {
        SweepMemo::Ray& seen = memo.rays[i];
        if (!seen.cast) {
            const SweepRay& ray = kSweep[i];
            const Vector3 from = origin + right * (ray.lateral * forwardLateralDistance);
            Vector3 direction = forward;
            if (ray.yaw != 0) {
                const engine::Quaternion turn = axis == Vec::zero ? engine::Quat::Identity()
                                                                  : engine::Quaternion(kTurns[i].halfCos, axis * kTurns[i].halfSin);
                direction = turn * forward;
            }
            engine::RaycastHit hit;
            seen.cast = true;
            // Most rays pass by every car near: they meet nothing.
            // The fan's rays go to the world its cars were gathered in.
            engine::PhysicsWorld& world = near.world ? *near.world : physics;
            if ((still || near.MayMeet(from, direction, this->*ray.length)) &&
                world.RaycastMoving(from, direction, hit, this->*ray.length, still, own, engine::Layers::AllLayers,
                                    engine::QueryTriggerInteraction::UseGlobal, &near, &scenery_) &&
                hit.collider) {
                seen.met = &hit.collider->gameObject();
                seen.normalY = hit.normal.y;
            }
        }
        if (!seen.met) return nullptr;
        // Asked afresh: a racer's layer may have changed since.
        const bool onRacer = OnRacer(*seen.met);
        if (IsRoadAhead(seen.normalY, onRacer)) return nullptr;
        racer = IsRacer(*seen.met, onRacer);
        return seen.met;
    };

    // A ray is cast only while its answer can still change the outcome: the forward rays after
    // the first only raise somethingFront, and of the side rays the last one in sweep order to
    // meet a racer sets the steer while the others only raise their side's flag, so the side
    // rays are looked at from the last.
    constexpr int count = static_cast<int>(std::size(kSweep));
    for (int i = 0; i < count; ++i) {
        if (kSweep[i].side != Side::Front || (i > 0 && somethingFront)) continue;
        bool racer = false;
        if (engine::GameObject* met = look(i, racer)) React(i + 1, *met, racer);
    }
    bool steered = false;
    for (int i = count - 1; i >= 0; --i) {
        const Side side = kSweep[i].side;
        if (side == Side::Front) continue;
        bool& flag = side == Side::Left ? somethingLeft : somethingRight;
        if (steered && flag) continue;
        bool racer = false;
        engine::GameObject* met = look(i, racer);
        if (!met) continue;
        if (steered) {
            flag = true;
        } else {
            React(i + 1, *met, racer);
            steered = racer;
        }
    }
}

bool OpponentControl::IsRoadAhead(const engine::RaycastHit& hit, const engine::GameObject& met) {
    return IsRoadAhead(hit.normal.y, OnRacer(met));
}

bool OpponentControl::IsRoadAhead(float normalY, bool onRacer) {
    // Any part of another car counts, its roof included.
    return !onRacer && normalY >= kRoadNormalUp;
}

void OpponentControl::SensorHit(int ray, engine::GameObject& hit) {
    if (ray < 1 || ray > static_cast<int>(std::size(kSweep))) return;
    React(ray, hit, IsRacer(hit));
}

void OpponentControl::React(int ray, engine::GameObject& hit, bool racer) {
    const SweepRay& r = kSweep[ray - 1];
    switch (r.side) {
    case Side::Front: somethingFront = true; break;
    case Side::Left: somethingLeft = true; break;
    case Side::Right: somethingRight = true; break;
    }
    if (!racer) return;
    if (ray == 1) {
        overtakeTarget = &hit;
        if (aiState != AiState::Overtaking) AttemptOvertake();
    } else if (r.side != Side::Front) {
        // A racer on the right steers the car left, one on the left steers it right.
        avoidanceSteer = (r.side == Side::Right ? -0.5f : 0.5f) * avoidanceSensitivity;
    }
}

// Contacts reach a switched-off driver too (the player's car between AI spells); it ignores them.
void OpponentControl::OnCollisionEnter(const engine::Collision& collision) {
    if (enabled() && collision.gameObject) ContactWith(*collision.gameObject);
}

void OpponentControl::ContactWith(engine::GameObject& other) {
    if (!other.transform().root().gameObject().GetComponent<Statistics>()) return;
    const Vector3 toOther = other.transform().position() - transform().position();
    if (Vec::Angle(toOther, transform().forward()) >= 90) return;
    overtakeTarget = &other;
    if (aiState != AiState::Overtaking) AttemptOvertake();
}

void OpponentControl::OnTriggerEnter(engine::Collider& other) {
    // The draw is taken even for a switched-off driver (the burst refuses itself), so that the
    // random stream does not depend on who is driving.
    if (other.gameObject().CompareTag("NitroTrigger")) EnterNitroZone();
}

// The brake-zone flag follows the car even while the driver is switched off, so that it is
// right when the driver takes over inside a zone.
void OpponentControl::OnTriggerStay(engine::Collider& other) { StayInVolume(other.gameObject()); }

void OpponentControl::OnTriggerExit(engine::Collider& other) { LeaveVolume(other.gameObject()); }

void OpponentControl::StayInVolume(engine::GameObject& volume) {
    if (const Brakezone* zone = volume.GetComponent<Brakezone>()) {
        brakezone = true;
        brakeSpeed = zone->targetSpeed;
    }
}

void OpponentControl::LeaveVolume(engine::GameObject& volume) {
    // Leaving any zone clears the flag; the next step inside an overlapping one sets it again.
    if (volume.GetComponent<Brakezone>()) brakezone = false;
}

} // namespace Tolvex
