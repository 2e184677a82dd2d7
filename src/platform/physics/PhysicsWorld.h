#pragma once
// The physics of one world, as an engine module: it owns the Bullet simulation, keeps it in
// step with the scene's bodies and colliders, advances it once per fixed step of the main loop
// (after every FixedUpdate), writes the new poses back to the transforms, and then hands out
// the trigger and collision callbacks gathered during the step.
//
// Same scene, same inputs, same step: same trajectories, bit for bit. Bodies and colliders
// enter the simulation in the order they were enabled and callbacks go out in a fixed order.
#include <memory>
#include <vector>

#include "platform/core/Layers.h"
#include "platform/core/Module.h"
#include "platform/physics/PhysicsTypes.h"

namespace engine {

class World;
class Collider;
class Rigidbody;
struct PhysicsWorldImpl;

class PhysicsWorld final : public Module {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The world's physics, created on first use.
    static PhysicsWorld& Of(World& world);

    Vector3 gravity() const;
    void SetGravity(Vector3 g);
    // Whether ray casts see triggers unless a cast says otherwise; a scene setting, back to
    // true when a new scene replaces the old.
    bool queriesHitTriggers = true;
    // Simulation steps per fixed step. The car tyres are built for the game's 0.02 s step;
    // raise this only for a much longer fixed step.
    int substeps = 1;

    void FixedStep(World& world, float dt) override;
    void SceneReplaced(World& world) override;

    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                 QueryTriggerInteraction triggers);
    // Every hit along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t layerMask,
                                       QueryTriggerInteraction triggers);

    // Raycast for a look-out that watches moving things: the nearest moving collider the ray
    // meets, or the still one (scenery, a trigger) that hides it. With `still` set it is
    // Raycast; without, a ray that meets nothing moving reports nothing. A still world of
    // track meshes lies along every ray and costs far more to test than a few cars, so it is
    // only looked at in front of a moving hit. The colliders of `ignore` (the caster's own
    // body) are never hit. Given `near` (from MovingNear, around a point the ray stays within
    // reach of), the ray tests only those moving colliders. Given `scenery`, the still world in
    // front of a moving hit (with `still`, along the whole ray) is looked for among what it
    // gathered (gathering it again when the ray leaves what it covers or the still world
    // changed). A `still` ray looks among them only when given both, and among many moving
    // objects.
    bool RaycastMoving(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, bool still,
                       const Rigidbody* ignore, std::uint32_t layerMask, QueryTriggerInteraction triggers,
                       const MovingNearby* near = nullptr, StillNearby* scenery = nullptr);
    // Whether the bounding box of a moving collider other than `ignore`'s comes within `reach`
    // of `centre` along every axis: when not, no look-out ray from there that short meets one.
    // The colliders found go to `near`.
    bool MovingNear(Vector3 centre, float reach, const Rigidbody* ignore, MovingNearby& near);
    // The same for the box lo..hi: the rays of a fan that lie inside it (their ends, to within
    // rounding) meet no moving collider but those found.
    bool MovingNear(Vector3 lo, Vector3 hi, const Rigidbody* ignore, MovingNearby& near);

    // The nearest hit on a collider of a body other than `ignore` (static scenery and triggers
    // are passed over): what a car's sensor looks for.
    bool RaycastBody(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, const Rigidbody* ignore);

    // Changes whenever a query could answer differently: a step moved the bodies, colliders
    // came, went or changed. Between two equal readings the same ray gets the same answer
    // (queriesHitTriggers aside).
    std::uint64_t queryVersion();

    long long stepCount() const;
    int bodyCount() const;
    int colliderCount() const;

    // Used by the components.
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(Collider& collider);
    void Remove(Collider& collider);
    // Into the physics of the object's world when enabled; out when disabled or destroyed.
    static void Join(Rigidbody& body);
    static void Join(Collider& collider);
    static void Leave(Rigidbody& body);
    static void Leave(Collider& collider);

    PhysicsWorldImpl& impl() { return *impl_; }

private:
    std::unique_ptr<PhysicsWorldImpl> impl_;
};

// The current world's physics, as game code calls it. Ray casts see every layer by default
// and stop at maxDistance (Infinity means as far as the simulation reaches).
class Physics {
public:
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                        std::uint32_t layerMask = Layers::AllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        std::uint32_t layerMask = Layers::AllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool RaycastMoving(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, bool still,
                              const Rigidbody* ignore = nullptr, const MovingNearby* near = nullptr,
                              StillNearby* scenery = nullptr);
    static bool MovingNear(Vector3 centre, float reach, const Rigidbody* ignore, MovingNearby& near);
    static bool MovingNear(Vector3 lo, Vector3 hi, const Rigidbody* ignore, MovingNearby& near);
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                                              std::uint32_t layerMask = Layers::AllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    static std::uint64_t QueryVersion();
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    static Vector3 gravity();
    static void SetGravity(Vector3 g);
    static void IgnoreLayerCollision(int a, int b, bool ignore = true) { Layers::SetCollision(a, b, !ignore); }
    static bool GetIgnoreLayerCollision(int a, int b) { return !Layers::Collides(a, b); }
};

} // namespace engine
