#pragma once
// The records that ray casts and contact callbacks hand to game code.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/Object.h"

namespace engine {

class Collider;
class PhysicsWorld;
class Rigidbody;
class Transform;

enum class ForceMode {
    Force,          // newtons, spread over the step
    Acceleration,   // metres per second squared, whatever the mass
    Impulse,        // newton seconds, at once
    VelocityChange, // metres per second, at once, whatever the mass
};

// Bits of Rigidbody::constraints. Axes are world axes.
namespace RigidbodyConstraints {
inline constexpr int None = 0;
inline constexpr int FreezePositionX = 1 << 1;
inline constexpr int FreezePositionY = 1 << 2;
inline constexpr int FreezePositionZ = 1 << 3;
inline constexpr int FreezeRotationX = 1 << 4;
inline constexpr int FreezeRotationY = 1 << 5;
inline constexpr int FreezeRotationZ = 1 << 6;
inline constexpr int FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr int FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr int FreezeAll = FreezePosition | FreezeRotation;
} // namespace RigidbodyConstraints

// Continuous detection sweeps fast bodies against the static world so that a car at top
// speed cannot step through a wall between two physics steps.
enum class CollisionDetectionMode { Discrete, Continuous };

// Whether one ray cast sees trigger volumes: the scene's setting, or always, or never.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// The moving colliders near a point, gathered once for a fan of look-out rays cast from there
// (PhysicsWorld::MovingNear): each ray then tests only these, on shapes the physics places once
// a step for every fan.
struct MovingNearby {
    // Whether the ray from `from` along `direction` for `length` may meet the box of one of
    // the colliders: when not, a look-out ray among them meets nothing. A cheap first look,
    // with room for rounding.
    bool MayMeet(Vector3 from, Vector3 direction, float length) const;

    std::vector<const void*> objects; // the physics' own, opaque here
    PhysicsWorld* world = nullptr;    // where they were gathered

    // --- kept by the physics from one gathering to the next, opaque here ------------------------
    // The objects whose room in the moving grid comes near a ground-plane box wider than the
    // one gathered for, while that grid stands: the next gatherings within the box test these
    // alone, as a driver's look-out moves on only a little from step to step.
    struct Kept {
        std::uint64_t build = 0; // 0: nothing kept
        float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
        std::vector<std::uint32_t> candidates;
    };
    Kept kept;
};

// The scenery near a driver's look-out, for the check of what stands in front of a moving hit
// (PhysicsWorld::RaycastMoving). The still world changes only when colliders come, go or
// move, and a car covers a few metres in many frames: so the scenery is gathered for a box
// wider than the rays' and kept while the rays stay within it, and most checks then test a
// handful of objects, or none, instead of walking the track's grids.
struct StillNearby {
    // Set by the caller before its rays: the box they lie within and the box they start within.
    // A ray outside them is checked against the whole world.
    Vector3 lo{0, 0, 0}, hi{0, 0, 0}, startLo{0, 0, 0}, startHi{0, 0, 0};
    // How far beyond those boxes a gathering reaches, across and up (a car runs on, and up
    // and down a little), and how far further on the way it goes.
    float reach = 2, rise = 0.1f;
    Vector3 lead{0, 0, 0};

    // --- what the physics gathered, opaque here --------------------------------------------
    bool gathered = false;
    const PhysicsWorld* world = nullptr;
    std::uint64_t version = 0;
    bool triggers = false;
    Vector3 coverLo{0, 0, 0}, coverHi{0, 0, 0}, coverStartLo{0, 0, 0}, coverStartHi{0, 0, 0};
    // Whether the segments within the cover pass over the shared meshes wherever the cells they
    // may cross are not marked in blockedRows (from the cell at cellColumn, cellRow); when
    // not, the meshes are walked.
    bool meshesMarked = false;
    int cellColumn = 0, cellRow = 0;
    std::vector<std::uint64_t> blockedRows;
    std::vector<const void*> objects; // other still objects those segments may meet
    std::vector<const void*> frames;  // for each box among them its inverse frame, else null
};

struct RaycastHit {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;
    // Triangle of a mesh or height-field collider; -1 for other shapes.
    int triangleIndex = -1;
    Ref<Collider> collider;

    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

struct ContactPoint {
    Vector3 point{0, 0, 0};
    // Points away from the other collider, toward the one receiving the callback.
    Vector3 normal{0, 0, 0};
    // Negative while the two overlap.
    float separation = 0;
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

// What a collision callback receives; everything describes the other party.
struct Collision {
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody; // null for a static collider
    // The other body's object, or the other collider's when it has no body.
    Ref<GameObject> gameObject;
    // Velocity of the other party relative to the receiver at the first contact point,
    // taken before the step resolved the contact.
    Vector3 relativeVelocity{0, 0, 0};
    // Sum of the contact impulses of the step (newton seconds).
    float impulse = 0;
    std::vector<ContactPoint> contacts;

    Transform* transform() const;
};

} // namespace engine
