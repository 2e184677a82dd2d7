#pragma once
// The car package's project-wide settings: the kind of controls the player uses, the unit the
// speed is shown in, and the handling presets. While overrideBehavior is set, every car drives
// with the driving aids and grip of the selected preset; index 4 is the arcade preset.
#include <string>
#include <vector>

namespace engine {

enum class ControllerType { Keyboard = 0, Mobile = 1, Gamepad = 2, Custom = 3 };
enum class MobileController { TouchScreen = 0, Tilt = 1, SteeringWheel = 2, Joystick = 3 };
enum class Units { KMH = 0, MPH = 1 };

// Driving aids and grip of one handling preset.
struct BehaviorType {
    using IsRecord = void;
    std::string behaviorName;
    bool ABS = true;  // brakes ease off a wheel that starts to lock
    bool TCS = true;  // drive eases off a wheel that spins
    bool ESP = false; // yaw beyond what the steering asks for is damped out
    float ESPStrength = 0.5f;
    bool steeringHelper = false; // the velocity is turned toward the heading (less sliding)
    float steeringHelperStrength = 0.1f;
    bool tractionHelper = false; // steering lock falls while the front tyres slide
    float tractionHelperStrength = 0.2f;
    bool angularDragHelper = false; // extra yaw damping that grows with speed
    float angularDragHelperStrength = 0.1f;
    float forwardGrip = 1.0f;      // multiplies every tyre's forward stiffness
    float sidewaysGrip = 1.0f;     // multiplies every tyre's sideways stiffness
    float rearSidewaysGrip = 1.0f; // and the rear tyres' once more
};

class CarSettings {
public:
    using IsRecord = void;
    ControllerType controllerType = ControllerType::Keyboard;
    MobileController mobileController = MobileController::TouchScreen;
    Units units = Units::KMH;
    bool overrideBehavior = true;
    int behaviorSelectedIndex = 1;
    std::vector<BehaviorType> behaviorTypes;

    CarSettings(); // the built-in presets: Simulator, Racing, SemiArcade, Drift, Arcade

    static CarSettings& Instance();
    static void Reset(); // back to the built-in settings (tests, new runs)

    // The preset cars drive with, or null when cars use their own aids (override off, or an
    // index outside the list, which is also logged once per index).
    const BehaviorType* selectedBehavior() const;
    // "KMH" or "MPH".
    static const char* UnitName(Units units);
    const char* unitName() const { return UnitName(units); }
    // A speed in km/h in the configured unit.
    float SpeedInUnits(float kmh) const;
};

} // namespace engine
