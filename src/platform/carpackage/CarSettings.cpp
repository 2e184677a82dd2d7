/*
 * Fills in the built-in handling presets and hands out the one in force. The constructor builds
 * the list, one shared instance holds it with the player's choices, and selectedBehavior turns the
 * override flag and index into a preset or null. Reset assigns over that instance: references to
 * it stay good, but a preset pointer taken earlier must not be used afterwards.
 */
#include "platform/carpackage/CarSettings.h"

#include "platform/core/Log.h"

namespace engine {

namespace {

BehaviorType Preset(std::string name) {
    BehaviorType b;
    b.behaviorName = std::move(name);
    return b;
}

} // namespace

CarSettings::CarSettings() {
    // Takes every default of BehaviorType: ABS and TCS on, the other aids off, all grips 1.
    BehaviorType simulator = Preset("Simulator");

    BehaviorType racing = Preset("Racing");
    racing.ESP = true;
    racing.ESPStrength = 0.4f;
    racing.forwardGrip = racing.sidewaysGrip = 1.05f;

    BehaviorType semiArcade = Preset("SemiArcade");
    semiArcade.ESP = true;
    semiArcade.steeringHelper = true;
    semiArcade.steeringHelperStrength = 0.15f;
    semiArcade.tractionHelper = true;
    semiArcade.angularDragHelper = true;
    semiArcade.forwardGrip = semiArcade.sidewaysGrip = 1.1f;

    BehaviorType drift = Preset("Drift");
    drift.TCS = false;
    // Multiplies on top of sidewaysGrip, so the rear tyres hold 1.0 x 0.75 sideways and let go
    // before the front.
    drift.rearSidewaysGrip = 0.75f;
    drift.angularDragHelper = true;
    drift.angularDragHelperStrength = 0.05f;

    BehaviorType arcade = Preset("Arcade");
    arcade.ESP = true;
    arcade.ESPStrength = 0.7f;
    arcade.steeringHelper = true;
    arcade.steeringHelperStrength = 0.3f;
    arcade.tractionHelper = true;
    arcade.tractionHelperStrength = 0.4f;
    arcade.angularDragHelper = true;
    arcade.angularDragHelperStrength = 0.25f;
    arcade.forwardGrip = 1.2f;
    arcade.sidewaysGrip = 1.25f;

    // The order is what behaviorSelectedIndex counts by: 0 is Simulator, the default 1 is Racing,
    // 4 is Arcade.
    behaviorTypes = {simulator, racing, semiArcade, drift, arcade};
}

CarSettings& CarSettings::Instance() {
    static CarSettings settings;
    return settings;
}

void CarSettings::Reset() { Instance() = CarSettings(); }

const BehaviorType* CarSettings::selectedBehavior() const {
    if (!overrideBehavior) return nullptr;
    if (behaviorSelectedIndex < 0 || behaviorSelectedIndex >= static_cast<int>(behaviorTypes.size())) {
        // Keeps the last index reported, so asking again with the same bad index doesn't flood the
        // log.
        static int reported = -1;
        if (reported != behaviorSelectedIndex) {
            reported = behaviorSelectedIndex;
            Log::Warning("Car settings: handling preset " + std::to_string(behaviorSelectedIndex) +
                         " does not exist; cars use their own driving aids");
        }
        return nullptr;
    }
    return &behaviorTypes[behaviorSelectedIndex];
}

const char* CarSettings::UnitName(Units units) { return units == Units::MPH ? "MPH" : "KMH"; }

float CarSettings::SpeedInUnits(float kmh) const { return units == Units::MPH ? kmh * 0.621371f : kmh; }

} // namespace engine
