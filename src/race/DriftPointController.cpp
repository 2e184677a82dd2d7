/*
 * Turns rear-tyre slip into drift scores. FixedUpdate decides from the wheel contacts whether the
 * car is sliding, and Update, while the race state is Racing, feeds that flag into a running
 * slide. The slide ends in SuccessfulDrift, which adds it to the total, or in FailedDrift, which
 * throws it away after an impact; both leave the running values ready for the next slide.
 */
#include "race/DriftPointController.h"

#include <cmath>

#include "platform/carpackage/CarController.h"
#include "platform/core/TextFormat.h"
#include "platform/physics/WheelCollider.h"
#include "platform/core/Time.h"
#include "presentation/RaceUI.h"
#include "race/RaceManager.h"
#include "race/RacerBody.h"
#include "race/Statistics.h"

namespace Tolvex {

namespace {
constexpr float kMilesPerHour = 2.237f; // per metre per second
constexpr float kPointsPerSecond = 500;
const engine::Color kGreen{0, 1, 0, 1};
const engine::Color kRed{1, 0, 0, 1};
} // namespace

void DriftPointController::Start() {
    stats = GetComponent<Statistics>();
    rigid = &gameObject();
    // No slide is open yet, so Update has nothing to bank until the first one clears this flag.
    countedLastDrift = true;
    driftMultiplier = 1;
    lastMultiply = multiplyRate;
}

void DriftPointController::FixedUpdate() {
    // A car of the car package reports no slide of its own: it slides when a rear tyre on the
    // ground is pushed sideways past its grip peak.
    // Looked up once and kept while it lives (a car's first controller stays its first).
    if (!car_) car_ = GetComponent<engine::CarController>();
    const engine::CarController* car = car_.get();
    if (!car) return;
    bool sliding = false;
    // The wheels' contacts are read where they lie, neither they nor their references copied.
    for (const engine::WheelCollider* wheel : {car->rearLeftWheelCollider.get(), car->rearRightWheelCollider.get()}) {
        const engine::WheelHit* hit = wheel ? wheel->groundHit() : nullptr;
        if (hit && std::fabs(hit->sidewaysSlip) > wheel->sidewaysFriction.extremumSlip) sliding = true;
    }
    drifting = sliding;
}

float DriftPointController::SpeedMph() const {
    const engine::Vector3 v = stats ? stats->Velocity() : RacerBody::Velocity(gameObject(), engine::Vector3(0, 0, 0));
    return engine::Vec::Magnitude(v) * kMilesPerHour;
}

void DriftPointController::Update() {
    RaceManager* race = RaceManager::instance.get();
    if (!race || race->_raceState != RaceState::Racing) return;
    const float dt = engine::Time::deltaTime();
    const bool wrongWay = stats && stats->goingWrongway;
    if (drifting && SpeedMph() > minDriftSpeed && !wrongWay) {
        countedLastDrift = false;
        // At 500 points a second, a 2 second slide holds 1000 points before the multiplier.
        currentDriftPoints += dt * kPointsPerSecond;
        currentDriftTime += dt;
        // Restarting the wait lets a slide that resumes within driftSuccessTime carry on with its
        // points and multiplier.
        driftSuccessCounter = 0;
        CountDriftMultiplier();
    } else if (driftSuccessCounter >= driftSuccessTime) {
        if (countedLastDrift) return;
        countedLastDrift = true;
        SuccessfulDrift();
    } else {
        driftSuccessCounter += dt;
    }
    // The finish banks an open slide without the usual wait, and the flag limits this to one time.
    if (stats && stats->finishedRace && currentDriftPoints > 0 && !countedFinalDrift) {
        countedFinalDrift = true;
        SuccessfulDrift();
    }
}

void DriftPointController::CountDriftMultiplier() {
    // lastMultiply is the slide time the next step has to pass. With a rate of 5 the multiplier
    // becomes 2 after 5 seconds and 3 after 10.
    if (driftMultiplier < maxMultiply && currentDriftTime > lastMultiply) {
        ++driftMultiplier;
        lastMultiply += multiplyRate;
    }
}

void DriftPointController::SuccessfulDrift() {
    // Also reached after FailedDrift, which leaves countedLastDrift unset; the zero points then
    // keep an empty score off the screen.
    if (currentDriftPoints <= 0) return;
    if (currentDriftTime > longestDrift) longestDrift = currentDriftTime;
    const float scored = currentDriftPoints * static_cast<float>(driftMultiplier);
    if (currentDriftPoints > bestDrift) bestDrift = scored;
    if (RaceUI* ui = RaceUI::instance.get()) ui->ShowDriftRaceInfo("+ " + engine::Text::N0(scored), kGreen);
    // The fraction is dropped before multiplying: 1234.6 points at a multiplier of 3 add 3702.
    totalDriftPoints += static_cast<float>(driftMultiplier) * std::trunc(currentDriftPoints);
    driftMultiplier = 1;
    currentDriftPoints = 0;
    currentDriftTime = 0;
    lastMultiply = multiplyRate;
}

void DriftPointController::FailedDrift() {
    if (RaceUI* ui = RaceUI::instance.get()) ui->ShowDriftRaceInfo("Drift Failed!", kRed);
    currentDriftPoints = 0;
    currentDriftTime = 0;
    driftMultiplier = 1;
    lastMultiply = multiplyRate;
}

void DriftPointController::OnCollisionEnter(const engine::Collision& collision) { Impact(RacerBody::ImpactSpeed(collision)); }

void DriftPointController::Impact(float relativeSpeed) {
    const float now = engine::Time::time();
    // lastcrash lies one second past the last contact taken, so a burst of contacts counts once.
    if (now <= lastcrash) return;
    lastcrash = now + 1;
    // The slide time also stays above 0 while a paused slide waits to be banked, so a hit can
    // still lose it.
    if (currentDriftTime > 0 && relativeSpeed >= 5) FailedDrift();
}

} // namespace Tolvex
