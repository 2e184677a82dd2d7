#pragma once
// Inside the physics module: the Bullet side of bodies and colliders. Only physics sources
// include this header; game code sees the components and PhysicsWorld alone.
#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/MeshClearance.h"
#include "platform/physics/MeshRayGrid.h"
#include "platform/physics/WheelTypes.h"

namespace engine {

class BoxCollider;
class CollisionMesh;
class TerrainData;
class WheelCollider;
class Rigidbody;
struct BodyEntry;
struct ColliderEntry;

inline btVector3 ToBt(Vector3 v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(Quaternion q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(Vector3 p, Quaternion q) { return btTransform(ToBt(q), ToBt(p)); }

// What a Bullet collision object stands for (its user pointer).
struct ObjectTag {
    BodyEntry* body = nullptr;         // the body it is, or moves with
    ColliderEntry* collider = nullptr; // the collider it is; null for a body's compound
    bool trigger = false;
    bool dynamic = false; // a dynamic body's compound
    bool moving = false;  // moves by itself: bodies and the triggers they carry
    bool solid = true;    // false for a body without colliders (it touches nothing)
    std::uint32_t layers = 0;   // layers of its colliders, one bit each
    std::uint32_t collides = 0; // layers those collide with
};

inline const ObjectTag& TagOf(const btCollisionObject* o) { return *static_cast<const ObjectTag*>(o->getUserPointer()); }

// Per-wheel state the physics keeps between steps, with what the wheel reports.
struct WheelState : WheelReadout {
    // The wheel's top point and axes in the body object's frame: the point and the checks of
    // the mount first, read every step; the axes, read only by a wheel turned on its body, at
    // the end, so that a step reads fewer of the wheel's lines.
    btVector3 mountOrigin{0, 0, 0};
    bool squareMount = true; // the mount's axes are the body's
    std::uint32_t mountVersion = ~0u;
    // Transform::watchedChanges() when the mount was last checked, its chain then watched.
    std::uint32_t mountSeenChanges = 0;
    bool mountWatched = false;
    BodyEntry* body = nullptr;
    btMatrix3x3 mountBasis = btMatrix3x3::getIdentity();
    btTransform mount() const { return btTransform(mountBasis, mountOrigin); }
};

// Aligned, so that what Sync compares every step (up to the key's sixth number, all a box or a
// wheel has) fills the first line and nothing more.
struct alignas(64) ColliderEntry {
    Collider* collider = nullptr;
    const GameObject* gameObject = nullptr; // the collider's (a component never changes object)
    BodyEntry* body = nullptr;      // the body it moves with, or null when static
    WheelCollider* wheel = nullptr; // wheels have no shape
    int layer = 0;
    bool trigger = false;
    bool needsBuild = true;
    bool box = false; // a BoxCollider, the commonest kind, whose key Sync reads in place
    Collider::ShapeKey key{};
    const GameObject* parent = nullptr; // the collider object's parent when last attached
    int childIndex = -1;            // index in the body's compound
    Vector3 builtScale{1, 1, 1};
    std::uint32_t chainVersion = ~0u;

    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionShape> innerShape; // a mesh under a scaling wrapper
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::shared_ptr<const CollisionMesh> mesh;    // keeps the triangles the shape reads
    std::unique_ptr<const MeshRayGrid> rayGrid;   // the same triangles, for ray casts
    std::shared_ptr<TerrainData> terrain;
    std::vector<float> heights;                    // the height field the shape reads
    btTransform shapeOffset = btTransform::getIdentity(); // shape frame in the collider object's frame
    float volume = 0;

    btTransform localPose = btTransform::getIdentity(); // in its body's centre-of-mass frame
    std::unique_ptr<btCollisionObject> object;           // static colliders and triggers
    bool inWorld = false;
    ObjectTag tag;
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;
    std::vector<ColliderEntry*> children;
    std::vector<ColliderEntry*> triggers;
    std::vector<ColliderEntry*> wheels;
    Vector3 comLocal{0, 0, 0}; // centre of mass in the object's frame
    Vector3 inertia{1, 1, 1};
    std::uint32_t chainVersion = ~0u;
    bool inWorld = false;
    bool dirty = true;
    bool layersDirty = true;

    // Forces from game code, gathered until the next step (world axes, newtons).
    Vector3 force{0, 0, 0};
    Vector3 torque{0, 0, 0};
    // Impulses and velocity changes, applied at the start of the next step.
    Vector3 impulse{0, 0, 0};
    Vector3 angularImpulse{0, 0, 0};
    Vector3 velocityChange{0, 0, 0};
    Vector3 angularVelocityChange{0, 0, 0};
    bool hasMovePosition = false;
    bool hasMoveRotation = false;
    Vector3 movePosition{0, 0, 0};
    Quaternion moveRotation{1, 0, 0, 0};

    // Properties as last handed to Bullet.
    float mass = -1;
    bool kinematic = false;
    bool gravity = true;
    int constraints = -1;
    CollisionDetectionMode detection = CollisionDetectionMode::Discrete;
    bool automaticCom = true;
    Vector3 com{0, 0, 0};
    // Damping and spin limit as Sync last read them: no game code runs within a step, and the
    // step's passes then leave the component's line alone.
    float drag = 0;
    float angularDrag = 0;
    float maxAngularVelocity = -1;

    // Velocities at the start of the step, for contact reports.
    btVector3 stepVelocity{0, 0, 0};
    btVector3 stepAngularVelocity{0, 0, 0};
    ObjectTag tag;
    MeshClearances clearances; // of its parts from the static meshes
    // The compound's box in its own frame (the sweeps read it every step), and the compound,
    // its revision and its margin it was taken for; Rebuild forgets it.
    btVector3 localLo{0, 0, 0}, localHi{0, 0, 0};
    const btCompoundShape* localBoxOf = nullptr;
    int localBoxRevision = 0;
    btScalar localBoxMargin = 0;

    btTransform ObjectPose() const; // the object's frame from the body's centre of mass

    // The moving objects that may come near the body's wheels while the ray index keeps its
    // moving layout (WheelProbe keeps it): their places in the index's moving list.
    struct NearWheels {
        std::uint64_t layout = 0; // 0: none kept
        bool full = false;        // too many: the wheels gather as if none were kept
        float x0 = 0, z0 = 0, x1 = 0, z1 = 0; // the ground rectangle they were taken for
        std::uint32_t own = 0; // the body's own place, as last found
        std::uint32_t count = 0;
        std::array<std::uint32_t, 32> places;
    };
    mutable NearWheels nearWheels;
};

// The sum of the versions of a transform and all its parents: it changes whenever the world
// pose may have.
std::uint32_t ChainVersion(const Transform& t);
// The same from `t` up to, but not including, `stop`.
std::uint32_t ChainVersion(const Transform& t, const Transform* stop);

// Builds the entry's shape for the object's current scale. False, with a log line, when the
// collider cannot have one (no mesh, a broken mesh, no terrain data).
bool BuildShape(ColliderEntry& e, bool onBody);

// The objects told of a collider's contacts: its own and its body's (null when the same).
using Listening = std::array<GameObject*, 2>;

// Contacts gathered during the steps, handed out afterwards.
class ContactTracker {
public:
    void BeginStep();
    void Gather(btDispatcher& dispatcher);
    // A trigger and a collider found touching without a manifold, during the step's part
    // the next Gather closes.
    void TriggerTouch(ColliderEntry& trigger, ColliderEntry& other) { touches_.push_back({&trigger, &other}); }
    void Deliver();
    // A collider that left the simulation takes its pairs along, silently.
    void Forget(const Collider& c);
    void Clear();

private:
    // The two instance ids, lower first, in one word that sorts as the pair of ids does.
    using Key = std::uint64_t;
    static Key KeyOf(int lower, int higher) {
        return (std::uint64_t{static_cast<std::uint32_t>(lower) ^ 0x80000000u} << 32) |
               (static_cast<std::uint32_t>(higher) ^ 0x80000000u);
    }
    static bool Involves(Key key, int id) {
        const std::uint32_t half = static_cast<std::uint32_t>(id) ^ 0x80000000u;
        return static_cast<std::uint32_t>(key >> 32) == half || static_cast<std::uint32_t>(key) == half;
    }
    // No pair's: its two ids would be the same.
    static constexpr Key kNoKey = ~Key{0};
    static constexpr std::uint32_t kNoSlot = ~std::uint32_t{0};
    // A pair lives from the step that first finds it to the hand-out after the step that no
    // longer does, so that a lasting contact keeps its record (and its references) all along.
    struct Pair {
        Key key = kNoKey;   // kNoKey while the slot is free
        Ref<Collider> a, b; // a has the lower instance id
        bool trigger = false;
        int round = 0;                     // part of the step that first saw the pair
        Vector3 relativeVelocity{0, 0, 0}; // of b relative to a
        float impulse = 0;
        // As seen from a: this step's are the first `points`. The rest, left from an earlier
        // step, are overwritten before the hand-out trims them, so that the points keep their
        // references to the two colliders instead of taking them anew every step.
        std::vector<ContactPoint> contacts;
        std::uint32_t points = 0;
        Listening hearA{}, hearB{};         // the objects that hear about a's and b's contacts
        std::uint32_t seen = 0;             // the last step that found the pair
        bool handed = false;                // handed out before: it stays, or exits
    };
    // This step's pair of the two colliders, added when new. The step's figures start afresh
    // at its first sight in the step.
    Pair& Find(Collider& a, Collider& b, bool trigger);
    // The slot of the pair with the key, a new one taken and indexed when there is none.
    std::uint32_t Lookup(Key key);
    // Drops the pairs the test picks (walking them in key order), keeping the others' order.
    template <typename Drop> void DropPairs(Drop&& drop);
    // Asked twice for every pair every step, and nearly always of an empty list.
    bool Forgotten(const Collider& c) const {
        return !forgotten_.empty() && std::find(forgotten_.begin(), forgotten_.end(), c.GetInstanceID()) != forgotten_.end();
    }
    // The records stay in their slots while the pair lives, and a freed slot keeps its contact
    // list's room for the next pair: only the small index below moves when pairs come and go.
    std::vector<Pair> slots_;
    std::vector<std::uint32_t> freeSlots_;
    // This step's pairs and those of the last hand-out, by key; slotOf_[i] holds keys_[i]'s record.
    std::vector<Key> keys_;
    std::vector<std::uint32_t> slotOf_;
    // The slot last found for a key, by a hash of the key (checked against the slot's key):
    // most lookups of a step are of pairs that were there the step before.
    std::vector<std::uint32_t> recent_ = std::vector<std::uint32_t>(256, kNoSlot);
    int recentShift_ = 64 - 8; // recent_ has 2^(64 - recentShift_) entries
    std::size_t RecentOf(Key key) const { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> recentShift_); }
    std::vector<int> forgotten_; // instance ids of colliders that left since the last hand-out
    std::vector<std::pair<ColliderEntry*, ColliderEntry*>> touches_;
    std::uint32_t step_ = 0;
    int round_ = 0;
    // While the callbacks run, colliders that leave are only noted (the list is being walked).
    bool delivering_ = false;
    bool clearAfter_ = false;
};

// Ray cast with the rules of the game's queries or of a wheel's ground probe.
struct RayFilter {
    std::uint32_t layerMask = ~0u;
    bool hitTriggers = true;
    const BodyEntry* ignoreBody = nullptr;
    // Only colliders that never move (the sweeps of fast bodies), or only those that may.
    bool staticOnly = false;
    bool movingOnly = false;
    // Hits count only nearer than this fraction of the segment.
    btScalar within = 1;
    // Only colliders of bodies (sensors looking for other cars).
    bool bodiesOnly = false;
};

struct RayResult {
    btVector3 point;
    btVector3 normal;
    float fraction = 1;
    int triangleIndex = -1;
    ColliderEntry* collider = nullptr;
};

// Keeps a fast body from stepping through a static collider (continuous detection).
// `up` is against gravity: surfaces facing it are ground, left to the wheels and contacts.
void SweepFastBody(BodyEntry& b, btDynamicsWorld& world, float h, const btVector3& up);

// Nearest hit, or all hits (unordered) when `all` is given. The world's user info is its
// RayIndex, or null to walk Bullet's broadphase.
bool CastRay(btDynamicsWorld& world, const btVector3& from, const btVector3& to, const RayFilter& filter,
             RayResult& nearest, std::vector<RayResult>* all = nullptr);
// The nearest hit on one object, as a walk of the world would test it there.
bool CastRayAt(btCollisionObject& object, const btVector3& from, const btVector3& to, const RayFilter& filter,
               RayResult& nearest);

} // namespace engine
