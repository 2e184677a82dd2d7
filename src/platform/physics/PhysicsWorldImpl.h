#pragma once
// The simulation behind PhysicsWorld (physics sources only).
#include <memory>
#include <vector>

#include "platform/physics/BulletMemory.h"
#include "platform/physics/ContactSolver.h"
#include "platform/physics/DynamicsWorld.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RayIndex.h"
#include "platform/physics/TriggerDispatcher.h"

namespace engine {

class World;

// Decides which pairs of collision objects Bullet examines at all: layers, triggers, and
// whether anything of the pair moves.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    static bool Allowed(const ObjectTag& a, const ObjectTag& b);
};

struct PhysicsWorldImpl {
    // Bullet's default pools hold 4096 manifolds and algorithms, megabytes cleared at every
    // start; a race of a hundred cars needs about a quarter of that, and Bullet allocates past
    // the pool when it must.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 1024;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
        return info;
    }

    PhysicsWorldImpl();
    ~PhysicsWorldImpl();

    // First, so that the Bullet objects below take their memory from the cleared allocator.
    struct ClearedMemory {
        ClearedMemory() { UseClearedBulletMemory(); }
    } clearedMemory;
    btDefaultCollisionConfiguration config{PoolSizes()};
    ContactTracker contacts;
    TriggerDispatcher dispatcher{&config, contacts};
    btDbvtBroadphase broadphase;
    ContactSolver solver;
    DynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    RayIndex rays; // the dynamics world's user info

    std::vector<std::unique_ptr<BodyEntry>> bodies;       // in the order they were enabled
    std::vector<std::unique_ptr<ColliderEntry>> colliders; // likewise
    bool reattach = false;
    bool structureChanged = false; // a collider or body left since the last sync
    bool staticsAwake = false;     // a static collider may be awake (new, or its layer changed)
    bool stillPosesSeen = false;   // Sync has looked at the poses of the still colliders
    std::uint32_t seenWatchedChanges = 0; // Transform::watchedChanges() when it did
    std::uint32_t seenHierarchyChanges = 0; // GameObject::hierarchyChanges() then
    std::uint32_t seenFollowedChanges = 0;  // Transform::followedChanges() when every body's
                                            // chain version was last known true
    long long steps = 0;

    // Brings Bullet in line with the scene: new and removed colliders, changed layers and
    // shapes, moved static colliders, changed body settings and teleported bodies.
    void Sync();
    // Before a query between steps: only what was added or removed since the last step (the
    // poses are those of the last step).
    void SyncForQuery() {
        if (reattach || structureChanged) Sync();
    }
    void Step(float dt, int substeps);
    void WriteBack();

    BodyEntry* FindEntry(const Rigidbody& rb) const;
    ColliderEntry* FindEntry(const Collider& c) const;
    void RemoveBody(Rigidbody& rb);
    void RemoveCollider(Collider& c);

private:
    void Reattach();
    void Detach(ColliderEntry& e);
    // `poses`: look at whether a still collider moved, too.
    void CheckCollider(ColliderEntry& e, bool poses);
    void BuildStatic(ColliderEntry& e);
    void Rebuild(BodyEntry& b);
    void RefreshLayers(BodyEntry& b);
    // `poseAsSeen`: nothing but the physics moved the body since its pose was last taken.
    void SyncBody(BodyEntry& b, bool poseAsSeen);
    void AddToWorld(BodyEntry& b);
    void RemoveFromWorld(BodyEntry& b);
    void RemoveObject(ColliderEntry& e);
    void PrepareSubstep(BodyEntry& b, float h);
    // Caps the body's spin at its limit, after a substep.
    void LimitSpin(BodyEntry& b);
    void SettleStatics();
};

// Steps the wheels of one body: ground probes, suspension and tyre forces (wheels.cpp).
void StepWheels(BodyEntry& b, btDynamicsWorld& world, float h, const btVector3& gravity);
// Spreads the body's mass over its wheels and places their mounts.
void PrepareWheels(BodyEntry& b);

} // namespace engine
