#pragma once
// The package's stock cars, built in code: light, balanced, heavy and fast, each with its own
// mass, size, engine, drive, grip, suspension and paint. A car is a root with the Rigidbody and
// the CarController, a "Body" collider with the drawn body (lower body, cabin and windows), four
// wheel colliders, four drawn wheels (tyre, hub and spoke, turned by the controller to the
// colliders' poses) and its lamps; its origin is on the ground between the wheels.
#include <memory>
#include <string>
#include <vector>

#include "platform/carpackage/CarController.h"
#include "platform/core/Mathf.h"

namespace engine {

class GameObject;
class World;

enum class CarKind { Light = 0, Balanced = 1, Heavy = 2, Fast = 3, Rally = 4, Muscle = 5 };

struct CarSpec {
    std::string name;
    Color paint{0.78f, 0.08f, 0.07f, 1.0f};
    float mass = 1300;
    Vector3 bodySize{1.8f, 1.1f, 4.3f};
    float bodyBottom = 0.25f; // ground clearance at rest
    float comHeight = 0.48f;
    float comForward = 0.0f;  // centre of mass ahead of the middle of the wheelbase
    float wheelbase = 2.6f;
    float track = 1.55f;
    float wheelRadius = 0.33f;
    float wheelMass = 20;
    float suspensionDistance = 0.2f;
    float spring = 32000;
    float damper = 3400;
    float frontGrip = 1.0f; // sideways stiffness of the front tyres
    float rearGrip = 1.05f;
    float forwardGrip = 1.0f;
    float maxspeed = 210;
    float maxEngineTorque = 320;
    float maxEngineRPM = 7000;
    std::vector<float> gearRatios{3.3f, 2.2f, 1.62f, 1.27f, 1.03f, 0.85f};
    CarDriveType driveType = CarDriveType::RWD;
    float steerAngle = 38;
    float highspeedsteerAngle = 9;
    float brakeTorque = 1900;
    float dragCoefficient = 0.4f;
    float downforce = 0.3f;
    float antiRollFront = 8000;
    float antiRollRear = 5000;
};

const CarSpec& StockCar(CarKind kind);
const std::vector<CarKind>& StockCarKinds();

// A detached car tree (a template: copy it with Instantiate, or adopt it into a world).
std::unique_ptr<GameObject> BuildCar(const CarSpec& carSpec);
// A car placed in the world.
GameObject& SpawnCar(World& world, const CarSpec& carSpec, Vector3 position, Quaternion rotation = Quaternion(1, 0, 0, 0));

} // namespace engine
