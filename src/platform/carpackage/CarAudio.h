#pragma once
// The sound of a package car: an engine note whose pitch follows the revs and the gear and whose
// loudness follows the throttle, tyre squeal from the slip of the wheels on the ground, and the
// rush of the nitro while it burns. The three sources are 3D, so other cars are heard when near.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {

class AudioSource;
class CarController;
struct WheelHit;

class CarAudio final : public Component {
public:
    Ref<AudioSource> engineSound; // looped "EngineLoop"
    Ref<AudioSource> skidSound;   // looped "Skid", played while the tyres slide
    Ref<AudioSource> nitroSound;  // looped "Nitro", played while boosting

    float minEnginePitch = 0.7f;  // at idle in first gear
    float maxEnginePitch = 2.1f;  // at the rev limit in first gear
    float gearPitchStep = 0.06f;  // each gear up sits this much higher: the note climbs through the box
    float idleEngineVolume = 0.35f;
    float maxEngineVolume = 0.9f;
    float skidSlipStart = 0.3f;   // slip (forward or sideways) at which the squeal begins
    float skidSlipFull = 0.9f;    // slip at which it is at maxSkidVolume
    float maxSkidVolume = 0.8f;
    float nitroVolume = 0.7f;
    float volumeChangeRate = 5;   // volume units per second the squeal and nitro move by

    // 0 at minRPM, 1 at maxRPM, clamped (0 when the range is empty).
    static float RpmFraction(float rpm, float minRPM, float maxRPM);
    // Forward or sideways slip of one wheel's contact, whichever is larger.
    static float WheelSlip(const WheelHit& hit);

    float EnginePitch(float rpmFraction, int gear) const;
    float EngineVolume(float rpmFraction, float throttle) const;
    float SkidVolume(float slip) const;
    // The largest slip of the car's wheels on the ground; 0 with every wheel in the air.
    float GroundSlip() const;
    bool Boosting() const;

    void Awake() override;
    void Update() override;

private:
    void Follow(AudioSource* source, float wanted, float dt);

    Ref<CarController> car_;
};

} // namespace engine
