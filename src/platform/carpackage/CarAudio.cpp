/*
 * Turns a car's state into pitch and volume for its three sound sources. Awake looks up the
 * CarController on the same object, and Update then reads its revs, gear, throttle, wheel contacts
 * and nitro through small mapping functions. The engine source takes its values at once, while
 * squeal and nitro go through Follow, which eases the volume and starts or stops the source.
 */
#include "platform/carpackage/CarAudio.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/carpackage/CarController.h"
#include "platform/core/Mathf.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/WheelCollider.h"

namespace engine {

float CarAudio::RpmFraction(float rpm, float minRPM, float maxRPM) {
    // Written as a negation so that a NaN limit also gives 0.
    if (!(maxRPM > minRPM) || !std::isfinite(rpm)) return 0;
    return Mathf::InverseLerp(minRPM, maxRPM, rpm);
}

float CarAudio::WheelSlip(const WheelHit& hit) { return std::max(std::fabs(hit.forwardSlip), std::fabs(hit.sidewaysSlip)); }

float CarAudio::EnginePitch(float rpmFraction, int gear) const {
    // Reverse (-1) and first gear add no step. Third gear at half revs gives 1.4 + 2 x 0.06 = 1.52
    // with the default fields.
    return Mathf::Lerp(minEnginePitch, maxEnginePitch, rpmFraction) + gearPitchStep * static_cast<float>(std::max(gear - 1, 0));
}

float CarAudio::EngineVolume(float rpmFraction, float throttle) const {
    // Full throttle at idle revs is a load of 0.6, so the default volume is 0.35 + 0.6 x 0.55 =
    // 0.68.
    const float load = Mathf::Clamp01(0.6f * Mathf::Clamp01(throttle) + 0.4f * Mathf::Clamp01(rpmFraction));
    return Mathf::Lerp(idleEngineVolume, maxEngineVolume, load);
}

float CarAudio::SkidVolume(float slip) const {
    if (!std::isfinite(slip)) return 0;
    return maxSkidVolume * Mathf::InverseLerp(skidSlipStart, skidSlipFull, slip);
}

float CarAudio::GroundSlip() const {
    const CarController* car = car_.get();
    if (!car) return 0;
    float slip = 0;
    for (WheelCollider* wheel : car->wheels())
        if (const WheelHit* hit = wheel ? wheel->groundHit() : nullptr) slip = std::max(slip, WheelSlip(*hit));
    return slip;
}

bool CarAudio::Boosting() const {
    const CarController* car = car_.get();
    return car && car->canControl && car->boostInput > 1 && car->NoS > 0 && car->throttleInput > 0.1f;
}

void CarAudio::Awake() { car_ = GetComponent<CarController>(); }

void CarAudio::Follow(AudioSource* source, float wanted, float dt) {
    if (!source) return;
    // At the default rate the nitro needs 0.14 s to reach 0.7, so it swells and fades instead of
    // switching abruptly.
    source->volume = Mathf::MoveTowards(source->volume, wanted, volumeChangeRate * dt);
    if (source->volume > 0.001f) {
        // A source held by the game's pause is left to resume by itself.
        if (!source->isPlaying() && !source->pausedNow()) source->Play();
    } else if (source->isPlaying()) {
        source->Stop();
    }
}

void CarAudio::Update() {
    // Nobody hears a world nobody shows (a headless run has no sound either).
    if (const World* world = gameObject().world(); world && !world->drawn()) {
        RestWhileUndrawn();
        return;
    }
    const CarController* car = car_.get();
    if (!car) return;
    const float revs = RpmFraction(car->engineRPM, car->minEngineRPM, car->maxEngineRPM);
    if (AudioSource* engine = engineSound.get()) {
        engine->pitch = EnginePitch(revs, car->currentGear);
        engine->volume = EngineVolume(revs, car->throttleInput);
    }
    const float dt = Time::deltaTime();
    Follow(skidSound.get(), SkidVolume(GroundSlip()), dt);
    Follow(nitroSound.get(), Boosting() ? nitroVolume : 0.0f, dt);
}

} // namespace engine
