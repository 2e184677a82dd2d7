#pragma once
// The ground probe of a wheel: a short ray down from its mount that must find exactly what the
// general ray cast finds (same point, normal, fraction, collider and ties) with a wheel's rules:
// triggers are passed over, the wheel's own body too. Every wheel of every car casts one each
// physics step, so it leaves out what the general cast pays for its many kinds of query: the
// Bullet callbacks on the track's meshes, and the exact height-field walk where the ray surely
// passes above the field.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/physics/PhysicsInternal.h"

namespace engine {

class RayIndex;

class WheelProbe {
public:
    // Probes for the wheels of `self`, while the world stands still (one body's wheel step).
    WheelProbe(btDynamicsWorld& world, const BodyEntry& self) : world_(world), self_(self) {}

    // The nearest hit of from -> to on what a wheel standing on `layerMask` touches.
    bool Cast(const btVector3& from, const btVector3& to, std::uint32_t layerMask, RayResult& hit);

    // Whether the segment from -> to, up to `limit`, surely misses every triangle of the
    // height-field object: all the field's points under it lie lower. False where unsure.
    // `toField` takes world points into the frame of the field's collider.
    static bool AboveTerrain(const btCollisionObject& object, const btTransform& toField, const btVector3& from,
                             const btVector3& to, float limit);
    static btTransform FieldFrame(const btCollisionObject& object);

private:
    btDynamicsWorld& world_;
    const BodyEntry& self_;
    // The shared meshes a wheel on `layers_` stands on, found at the first probe: nothing
    // changes them while the wheels of one body are stepped.
    const std::vector<btCollisionObject*>* owners_ = nullptr;
    std::uint32_t layers_ = 0, meshMask_ = 0;
    bool refused_ = false; // a mesh whose hits the general cast would look at and then refuse
    void PickMeshes(RayIndex& index, std::uint32_t layerMask);
    // The moving objects near the body and its first probe, other than the body's own, for all
    // its probes: mostly none is. Taken again for a probe whose box leaves the gathered one, or
    // once the index has changed.
    bool GatherMoving(RayIndex& index, const btVector3& lo, const btVector3& hi);
    bool GatherAgain(RayIndex& index, const btVector3& lo, const btVector3& hi);
    // Keeps, in the body's entry, the moving objects that may come near it while the index's
    // moving layout holds, for a rectangle holding the gathered box.
    void Keep(RayIndex& index, std::uint64_t layout);
    // The walk's scan of the moving objects, over those gathered.
    void ScanGathered(RayIndex& index, const btVector3& from, const btVector3& to, const btVector3& lo, const btVector3& hi,
                      std::uint32_t layerMask, float& closest, bool& found, RayResult& hit);
    // The test of one object the segment reaches, as the general cast's (a height field the
    // segment surely passes above skipped).
    void Visit(RayIndex& index, btCollisionObject* object, const btVector3& from, const btVector3& to,
               std::uint32_t layerMask, float& closest, bool& found, RayResult& hit);
    std::array<btCollisionObject*, 16> near_; // the first nearCount_ hold the gathered objects
    std::uint32_t nearCount_ = 0;
    btVector3 nearLo_{0, 0, 0}, nearHi_{0, 0, 0};
    std::uint64_t nearVersion_ = 0;
    bool gathered_ = false;
    // The last height field met that the index keeps no frame of (one that moves), and its frame.
    const btCollisionObject* field_ = nullptr;
    btTransform toField_;
};

} // namespace engine
