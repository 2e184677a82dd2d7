/*
 * Turns a CarSpec, a plain set of numbers, into a tree of game objects with physics, a drawn body,
 * lamps and sounds. Small functions make the stock specs by overriding CarSpec's defaults, and
 * StockCar hands them out by kind. BuildCar reads one spec and derives every position from it,
 * then ties the parts together by storing references to the wheels and sounds in the controller
 * and the audio component. SpawnCar runs BuildCar, sets the pose and hands the tree to a world. In
 * the root's frame y counts up from the ground, x is negative on the left and z is positive
 * towards the front.
 */
#include "platform/carpackage/CarFactory.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/carpackage/CarAudio.h"
#include "platform/carpackage/CarLight.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderFieldCodecs.h"

namespace engine {

namespace {

// Gear ratios and forward grip are not set here, so this car takes them from CarSpec's defaults.
CarSpec Light() {
    CarSpec s;
    s.name = "Light";
    s.paint = {0.95f, 0.78f, 0.08f, 1.0f};
    s.mass = 950;
    s.bodySize = {1.7f, 1.0f, 3.8f};
    s.bodyBottom = 0.22f;
    s.comHeight = 0.42f;
    s.comForward = 0.25f;
    s.wheelbase = 2.4f;
    s.track = 1.45f;
    s.wheelRadius = 0.30f;
    s.wheelMass = 15;
    s.suspensionDistance = 0.18f;
    s.spring = 24000;
    s.damper = 2600;
    s.frontGrip = 1.05f;
    s.rearGrip = 1.1f;
    s.maxspeed = 180;
    s.maxEngineTorque = 175;
    s.maxEngineRPM = 7200;
    s.driveType = CarDriveType::FWD;
    s.steerAngle = 40;
    s.highspeedsteerAngle = 10;
    s.brakeTorque = 1400;
    s.dragCoefficient = 0.36f;
    s.downforce = 0.15f;
    s.antiRollFront = 6000;
    s.antiRollRear = 4500;
    return s;
}

// This car is CarSpec's defaults under a name. Changing a default in the struct changes this car,
// and also each other stock car that leaves that field out.
CarSpec Balanced() {
    CarSpec s;
    s.name = "Balanced";
    return s;
}

CarSpec Heavy() {
    CarSpec s;
    s.name = "Heavy";
    s.paint = {0.12f, 0.42f, 0.18f, 1.0f};
    s.mass = 1900;
    s.bodySize = {1.95f, 1.45f, 4.8f};
    s.bodyBottom = 0.3f;
    s.comHeight = 0.62f;
    s.comForward = 0.1f;
    s.wheelbase = 2.9f;
    s.track = 1.65f;
    s.wheelRadius = 0.37f;
    s.wheelMass = 28;
    s.suspensionDistance = 0.25f;
    s.spring = 45000;
    s.damper = 5200;
    s.frontGrip = 0.92f;
    s.rearGrip = 0.97f;
    s.maxspeed = 185;
    s.maxEngineTorque = 520;
    s.maxEngineRPM = 6000;
    s.gearRatios = {3.6f, 2.2f, 1.5f, 1.15f, 0.92f, 0.76f};
    s.driveType = CarDriveType::AWD;
    s.steerAngle = 34;
    s.highspeedsteerAngle = 8;
    s.brakeTorque = 2600;
    s.dragCoefficient = 0.55f;
    s.downforce = 0.2f;
    s.antiRollFront = 14000;
    s.antiRollRear = 9000;
    return s;
}

CarSpec Fast() {
    CarSpec s;
    s.name = "Fast";
    s.paint = {0.08f, 0.26f, 0.85f, 1.0f};
    s.mass = 1350;
    s.bodySize = {1.9f, 0.95f, 4.4f};
    s.bodyBottom = 0.18f;
    s.comHeight = 0.40f;
    // Negative puts the centre of mass behind the middle of the wheelbase, here by 0.1. The drive
    // type is left out, so the default RWD applies.
    s.comForward = -0.1f;
    s.wheelbase = 2.65f;
    s.track = 1.62f;
    s.wheelRadius = 0.34f;
    s.suspensionDistance = 0.14f;
    s.spring = 45000;
    s.damper = 4200;
    s.frontGrip = 1.1f;
    s.rearGrip = 1.15f;
    s.forwardGrip = 1.05f;
    s.maxspeed = 255;
    s.maxEngineTorque = 560;
    s.maxEngineRPM = 7800;
    s.gearRatios = {3.1f, 2.15f, 1.63f, 1.3f, 1.07f, 0.9f};
    s.steerAngle = 34;
    s.highspeedsteerAngle = 7;
    s.brakeTorque = 2300;
    s.dragCoefficient = 0.38f;
    s.downforce = 0.8f;
    s.antiRollFront = 12000;
    s.antiRollRear = 8000;
    return s;
}

// Short and nimble, all four wheels driven: the grip car of the garage.
CarSpec Rally() {
    CarSpec s;
    s.name = "Rally";
    s.paint = {0.96f, 0.45f, 0.05f, 1.0f};
    s.mass = 1180;
    s.bodySize = {1.78f, 1.2f, 4.1f};
    s.bodyBottom = 0.3f;
    s.comHeight = 0.5f;
    s.wheelbase = 2.5f;
    s.track = 1.55f;
    s.wheelRadius = 0.33f;
    s.suspensionDistance = 0.24f;
    s.spring = 30000;
    s.damper = 3600;
    // Front and rear grip are equal here, while Light, Balanced, Heavy and Fast each give the rear
    // tyres 0.05 more than the front.
    s.frontGrip = 1.12f;
    s.rearGrip = 1.12f;
    s.forwardGrip = 1.08f;
    s.maxspeed = 200;
    s.maxEngineTorque = 340;
    s.maxEngineRPM = 7200;
    s.gearRatios = {3.4f, 2.3f, 1.7f, 1.33f, 1.08f, 0.9f};
    s.driveType = CarDriveType::AWD;
    s.steerAngle = 40;
    s.highspeedsteerAngle = 10;
    s.brakeTorque = 2000;
    s.dragCoefficient = 0.42f;
    s.downforce = 0.35f;
    s.antiRollFront = 9000;
    s.antiRollRear = 7000;
    return s;
}

// Big engine, rear drive and a tail that wants to step out.
CarSpec Muscle() {
    CarSpec s;
    s.name = "Muscle";
    s.paint = {0.42f, 0.1f, 0.58f, 1.0f};
    s.mass = 1550;
    s.bodySize = {1.95f, 1.15f, 4.7f};
    s.bodyBottom = 0.22f;
    s.comHeight = 0.5f;
    s.comForward = 0.1f;
    s.wheelbase = 2.8f;
    s.track = 1.62f;
    s.wheelRadius = 0.35f;
    s.wheelMass = 24;
    s.suspensionDistance = 0.2f;
    s.spring = 40000;
    s.damper = 4400;
    s.frontGrip = 0.98f;
    // Without the extra 0.05 that the other two rear-driven cars, Balanced and Fast, have at the
    // back, the rear tyres have no sideways margin over the front ones.
    s.rearGrip = 0.98f;
    s.maxspeed = 240;
    s.maxEngineTorque = 620;
    s.maxEngineRPM = 6400;
    s.gearRatios = {3.0f, 2.0f, 1.5f, 1.2f, 1.0f, 0.82f};
    s.driveType = CarDriveType::RWD;
    s.steerAngle = 35;
    s.highspeedsteerAngle = 8;
    s.brakeTorque = 2400;
    s.dragCoefficient = 0.45f;
    s.downforce = 0.3f;
    s.antiRollFront = 12000;
    s.antiRollRear = 6000;
    return s;
}

// The parent takes ownership of the new object, so the returned reference is good only while the
// child stays in the tree. The position is relative to the parent, not to the car's root.
GameObject& Child(GameObject& parent, const std::string& name, Vector3 localPosition) {
    GameObject& child = parent.AddChild(std::make_unique<GameObject>(name));
    child.transform().SetLocalPosition(localPosition);
    return child;
}

// Shapes through the scene format, so that a car written out as a template reads back the same.
std::shared_ptr<Mesh> BoxMesh(Vector3 size) { return PrimitiveMesh(Json{{"box", Json::array({size.x, size.y, size.z})}}); }

std::shared_ptr<Mesh> CylinderMesh(float radius, float width) {
    return PrimitiveMesh(Json{{"cylinder", Json{{"radius", radius}, {"width", width}, {"segments", 20}}}});
}

// Colour and smoothness are written on each call, whatever the named material held before. The
// fixed names below each go with one set of values; the body paint takes its name from the spec,
// as in "Heavy Paint".
std::shared_ptr<Material> Paint(const std::string& name, Color color, float smoothness) {
    std::shared_ptr<Material> m = Material::Named(name);
    m->color = color;
    m->smoothness = smoothness;
    return m;
}

// Mesh and material come in by value and are then moved on, so a caller can pass the same material
// to several parts and still keep its own share of it.
GameObject& Drawn(GameObject& parent, const std::string& name, Vector3 localPosition, std::shared_ptr<Mesh> mesh,
                  std::shared_ptr<Material> material) {
    GameObject& part = Child(parent, name, localPosition);
    part.AddComponent<MeshFilter>().sharedMesh = std::move(mesh);
    part.AddComponent<MeshRenderer>().SetSharedMaterial(std::move(material));
    return part;
}

// Both the wheel model and the width of the lower body use this, so the tyres keep showing beside
// the body when the radius changes. A radius of 0.33 gives a width of 0.231.
float TyreWidth(const CarSpec& s) { return 0.7f * s.wheelRadius; }

// Dark bumpers at both ends and a pair of lamps above each, red at the back and pale at the
// front: from the chase camera a car is mostly its rear, and these make it read as one.
void AddLightsAndBumpers(GameObject& body, const CarSpec& s, float lowerWidth, float lowerHeight) {
    const Vector3 size = s.bodySize;
    // Heights here count from the middle of the body box, so its underside is at minus half the
    // height. For Balanced that is -0.55; with a lower body 0.605 high the lamps sit at -0.55 +
    // 0.4356, about -0.114, and the bumper's top edge at about -0.356, so the two don't overlap.
    const float bottom = -0.5f * size.y;
    const float bumperHeight = 0.32f * lowerHeight, lampHeight = 0.2f * lowerHeight;
    const float lampY = bottom + 0.72f * lowerHeight, lampX = 0.34f * lowerWidth;
    auto bumper = Paint("Car Bumper", {0.1f, 0.1f, 0.11f, 1}, 0.3f);
    auto tail = Paint("Car Tail Lamp", {0.85f, 0.05f, 0.04f, 1}, 0.8f);
    auto head = Paint("Car Head Lamp", {0.98f, 0.96f, 0.82f, 1}, 0.9f);
    for (const float end : {-1.0f, 1.0f}) {
        // The centre lies 0.02 beyond the end of the body. A bumper 0.08 thick thus reaches 0.02
        // into the body and stands 0.06 out, and a lamp 0.05 thick stands 0.045 out, so neither
        // leaves a gap or shares a face with the body's end.
        const float z = end * (0.5f * size.z + 0.02f);
        Drawn(body, end < 0 ? "Rear Bumper" : "Front Bumper", Vector3(0, bottom + 0.5f * bumperHeight, z),
              BoxMesh(Vector3(lowerWidth + 0.04f, bumperHeight, 0.08f)), bumper);
        for (const float side : {-1.0f, 1.0f})
            Drawn(body, std::string(end < 0 ? "Tail Lamp " : "Head Lamp ") + (side < 0 ? "L" : "R"),
                  Vector3(side * lampX, lampY, z), BoxMesh(Vector3(0.24f * lowerWidth, lampHeight, 0.05f)), end < 0 ? tail : head);
    }
}

// `body` sits at the middle of the body's collider box. The lower body runs its full length but
// is a little narrower than the wheels, so that the tyres show from behind and from the side;
// the cabin sits on it a little behind the middle, wrapped in a dark band of windows that stands
// just proud of it so that it reads from every side.
void AddBodyModel(GameObject& body, const CarSpec& s) {
    const Vector3 size = s.bodySize;
    auto paint = Paint(s.name + " Paint", s.paint, 0.6f);
    // For Balanced this is the smaller of 1.8 and 1.55 + 0.35 * 0.231, about 1.631. The outer
    // edges of the tyres are 1.781 apart, so each tyre shows by about 0.075.
    const float lowerWidth = std::min(size.x, s.track + 0.35f * TyreWidth(s));
    // The two shares add up to 1, so the lower body and the cabin together fill the collider's
    // height exactly. Change them as a pair, or the drawn car no longer matches the box it
    // collides with.
    const float lowerHeight = 0.55f * size.y, cabinHeight = 0.45f * size.y;
    Drawn(body, "Lower Body", Vector3(0, -0.5f * size.y + 0.5f * lowerHeight, 0), BoxMesh(Vector3(lowerWidth, lowerHeight, size.z)), paint);
    const Vector3 cabin(0.86f * lowerWidth, cabinHeight, 0.48f * size.z);
    const Vector3 cabinAt(0, -0.5f * size.y + lowerHeight + 0.5f * cabinHeight, -0.06f * size.z);
    Drawn(body, "Cabin", cabinAt, BoxMesh(cabin), paint);
    // The band covers 0.55 of the cabin's height and sits 0.08 of it above the cabin's middle,
    // which leaves paint showing below and above. The extra 0.03 puts it 0.015 outside the cabin
    // on each side; with equal sizes the faces would coincide and flicker.
    Drawn(body, "Windows", cabinAt + Vector3(0, 0.08f * cabinHeight, 0),
          BoxMesh(Vector3(cabin.x + 0.03f, 0.55f * cabinHeight, cabin.z + 0.03f)), Paint("Car Glass", {0.07f, 0.09f, 0.12f, 1}, 0.9f));
    AddLightsAndBumpers(body, s, lowerWidth, lowerHeight);
}

// A tyre round the wheel's axle (x), with a pale hub and a dark spoke across it that show the
// wheel turning.
void AddWheelModel(GameObject& model, const CarSpec& s) {
    const float r = s.wheelRadius, width = TyreWidth(s);
    // The tyre is on the model object itself and the hub and spoke are its children, so turning
    // this one transform turns the whole wheel.
    model.AddComponent<MeshFilter>().sharedMesh = CylinderMesh(r, width);
    model.AddComponent<MeshRenderer>().SetSharedMaterial(Paint("Car Tyre", {0.06f, 0.06f, 0.06f, 1}, 0.1f));
    // Each layer is a little wider than the one before, hub by 0.02 and spoke by 0.04 over the
    // tyre, so neither is buried in the part it lies on. The spoke's length of 1.1 r equals the
    // hub's diameter, 2 * 0.55 r.
    Drawn(model, "Hub", Vector3(0), CylinderMesh(0.55f * r, width + 0.02f), Paint("Wheel Hub", {0.72f, 0.72f, 0.74f, 1}, 0.7f));
    Drawn(model, "Spoke", Vector3(0), BoxMesh(Vector3(width + 0.04f, 0.16f * r, 1.1f * r)), Paint("Wheel Spoke", {0.16f, 0.16f, 0.18f, 1}, 0.4f));
}

} // namespace

// The kind's value is the index into the table, so the table must list the specs in the order of
// CarKind, and the kind must be one of its values. The specs are built on the first call and live
// until the program ends, so the reference may be kept.
const CarSpec& StockCar(CarKind kind) {
    static const CarSpec specs[] = {Light(), Balanced(), Heavy(), Fast(), Rally(), Muscle()};
    return specs[static_cast<int>(kind)];
}

// Lists the kinds in the order of their enum values. A new kind needs an entry here as well as in
// StockCar's table.
const std::vector<CarKind>& StockCarKinds() {
    static const std::vector<CarKind> kinds{CarKind::Light, CarKind::Balanced, CarKind::Heavy,
                                            CarKind::Fast,  CarKind::Rally,    CarKind::Muscle};
    return kinds;
}

namespace {

AudioSource& Sound(GameObject& root, const char* name, Vector3 at, const char* clip, bool playOnAwake, float minDistance) {
    AudioSource& source = Child(root, name, at).AddComponent<AudioSource>();
    source.clip = ClipLibrary::Get(clip);
    source.loop = true;
    source.playOnAwake = playOnAwake;
    // A source that doesn't play on awake begins at volume zero. Of the three sounds of a car,
    // only the engine starts audible.
    source.volume = playOnAwake ? 0.35f : 0.0f;
    source.spatialBlend = 1;
    // Loud enough at the chase camera's distance; an opponent fades out over a few car lengths.
    source.minDistance = minDistance;
    source.maxDistance = 250;
    return source;
}

// The engine sits under the bonnet, the squeal low between the wheels, the nitro at the tail.
void AddSounds(GameObject& root, const CarSpec& s) {
    // The audio component holds pointers to sources on child objects of the same root, so both
    // belong to the one tree. For Balanced the engine sound is 1.29 ahead of the origin and the
    // nitro 2.15 behind it.
    CarAudio& audio = root.AddComponent<CarAudio>();
    audio.engineSound = &Sound(root, "EngineSound", Vector3(0, 0.6f, 0.3f * s.bodySize.z), "EngineLoop", true, 8);
    audio.skidSound = &Sound(root, "SkidSound", Vector3(0, 0.2f, 0), "Skid", false, 6);
    audio.nitroSound = &Sound(root, "NitroSound", Vector3(0, 0.5f, -0.5f * s.bodySize.z), "Nitro", false, 6);
}

} // namespace

// Works from the physics outwards: rigidbody and body shell, then the wheels, then lamps, tuning
// and sounds. The caller gets sole ownership of the tree, which belongs to no world yet.
std::unique_ptr<GameObject> BuildCar(const CarSpec& s) {
    auto root = std::make_unique<GameObject>(s.name);
    Rigidbody& rb = root->AddComponent<Rigidbody>();
    rb.mass = s.mass;
    rb.angularDrag = 0.05f;
    rb.collisionDetectionMode = CollisionDetectionMode::Continuous;
    // Both values count from the root's origin, so the height is above the ground and not above
    // the car's floor.
    rb.SetCenterOfMass(Vector3(0, s.comHeight, s.comForward));

    // The spec gives the underside of the body, while the body object sits at its middle. For
    // Balanced that is 0.25 + 0.55 = 0.8, and the shell spans 0.25 to 1.35.
    GameObject& body = Child(*root, "Body", Vector3(0, s.bodyBottom + 0.5f * s.bodySize.y, 0));
    BoxCollider& shell = body.AddComponent<BoxCollider>();
    shell.size = s.bodySize;
    shell.material = kCarBodyMaterial;
    AddBodyModel(body, s);

    // The wheels rest at their target, halfway down their travel, touching the ground.
    const float rest = 0.5f;
    // The wheel object is the top mount of the suspension. For Balanced it sits at 0.33 + 0.5 *
    // 0.2 = 0.43, and the wheel hangs 0.1 below it at rest, which puts its centre one radius above
    // the ground.
    const float mountHeight = s.wheelRadius + rest * s.suspensionDistance;
    // x and z are fractions of the track and the wheelbase, and `front` picks which sideways grip
    // the wheel gets.
    struct Corner {
        const char* name;
        float x, z;
        bool front;
    };
    // The order must match the `colliders` and `models` arrays below, since one index walks all
    // three. A swapped row would give the controller the wrong wheel.
    const Corner corners[] = {{"FrontLeft", -0.5f, 0.5f, true},
                              {"FrontRight", 0.5f, 0.5f, true},
                              {"RearLeft", -0.5f, -0.5f, false},
                              {"RearRight", 0.5f, -0.5f, false}};
    CarController& car = root->AddComponent<CarController>();
    Ref<WheelCollider>* colliders[] = {&car.frontLeftWheelCollider, &car.frontRightWheelCollider,
                                       &car.rearLeftWheelCollider, &car.rearRightWheelCollider};
    Ref<Transform>* models[] = {&car.frontLeftWheelTransform, &car.frontRightWheelTransform,
                                &car.rearLeftWheelTransform, &car.rearRightWheelTransform};
    for (int i = 0; i < 4; ++i) {
        const Corner& c = corners[i];
        // For Balanced the front left wheel comes out at (-0.775, 0.43, 1.3).
        const Vector3 at(c.x * s.track, mountHeight, c.z * s.wheelbase);
        GameObject& wheel = Child(*root, std::string(c.name) + "Wheel", at);
        WheelCollider& w = wheel.AddComponent<WheelCollider>();
        w.radius = s.wheelRadius;
        w.mass = s.wheelMass;
        w.wheelDampingRate = 0.1f;
        w.suspensionDistance = s.suspensionDistance;
        // The spring's target is the same `rest` used for the mount height and the model's drop.
        // If they differed, the car would not start at its rest height.
        w.suspensionSpring = JointSpring{s.spring, s.damper, rest};
        w.forwardFriction = WheelFrictionCurve{0.2f, 1.05f, 0.6f, 0.75f, s.forwardGrip};
        // The spec's grip goes into the last value of the curve, its stiffness; the four before it
        // are the same for all cars.
        w.sidewaysFriction = WheelFrictionCurve{0.15f, 1.0f, 0.45f, 0.7f, c.front ? s.frontGrip : s.rearGrip};
        *colliders[i] = &w;
        // The drawn wheel is a sibling of the collider, not its child, and starts at the rest
        // position straight below the mount, at the height of the wheel's radius.
        GameObject& model = Child(*root, std::string(c.name) + "WheelModel", at - Vector3(0, rest * s.suspensionDistance, 0));
        *models[i] = &model.transform();
        AddWheelModel(model, s);
    }

    const float front = 0.5f * s.bodySize.z, height = s.bodyBottom + 0.45f * s.bodySize.y;
    Child(*root, "HeadLights", Vector3(0, height, front)).AddComponent<CarLight>().lightType = CarLightType::HeadLight;
    // Brake and reverse lamps share one spot at the tail and differ only in the type that decides
    // when they light.
    Child(*root, "BrakeLights", Vector3(0, height, -front)).AddComponent<CarLight>().lightType = CarLightType::BrakeLight;
    Child(*root, "ReverseLights", Vector3(0, height, -front)).AddComponent<CarLight>().lightType = CarLightType::ReverseLight;

    car.maxspeed = s.maxspeed;
    car.maxEngineTorque = s.maxEngineTorque;
    car.maxEngineRPM = s.maxEngineRPM;
    // The gap between the shift points keeps the gearbox from hunting. With 7000 RPM it shifts up
    // at 6300 and down at 2940; going from ratio 3.3 to 2.2 at the same road speed drops 6300 to
    // 4200, still well above the lower point. Closer shares or wider gear steps shrink that
    // margin.
    car.gearShiftUpRPM = 0.9f * s.maxEngineRPM;
    car.gearShiftDownRPM = 0.42f * s.maxEngineRPM;
    car.gearRatios = s.gearRatios;
    car.driveType = s.driveType;
    car.steerAngle = s.steerAngle;
    car.highspeedsteerAngle = s.highspeedsteerAngle;
    car.brakeTorque = s.brakeTorque;
    car.dragCoefficient = s.dragCoefficient;
    car.downforce = s.downforce;
    car.antiRollFront = s.antiRollFront;
    car.antiRollRear = s.antiRollRear;
    AddSounds(*root, s);
    return root;
}

// The pose is set while the car is still detached, so it enters the world already in place. The
// position is the point on the ground between the wheels, not the middle of the body. Ownership
// passes to the world.
GameObject& SpawnCar(World& world, const CarSpec& carSpec, Vector3 position, Quaternion rotation) {
    std::unique_ptr<GameObject> car = BuildCar(carSpec);
    car->transform().SetPositionAndRotation(position, rotation);
    return world.Adopt(std::move(car));
}

} // namespace engine
