#pragma once
// The ground probe of a wheel: a short ray down from its mount that must find exactly what the
// general ray cast finds (same point, normal, fraction, collider and ties) with a wheel's rules:
// triggers are passed over, the wheel's own body too. Every wheel of every car casts one each
// physics step, so it leaves out what the general cast pays for its many kinds of query: the
// Bullet callbacks on the track's meshes, and the exact height-field walk where the ray surely
// passes above the field.
#include <cstdint>

#include "platform/physics/PhysicsInternal.h"

namespace engine {

class WheelProbe {
public:
    // The nearest hit of from -> to on what a wheel of `self` standing on `layerMask` touches.
    static bool Cast(btDynamicsWorld& world, const btVector3& from, const btVector3& to, const BodyEntry& self,
                     std::uint32_t layerMask, RayResult& hit);

    // Whether the segment from -> to, up to `limit`, surely misses every triangle of the
    // height-field object: all the field's points under it lie lower. False where unsure.
    static bool AboveTerrain(const btCollisionObject& object, const btVector3& from, const btVector3& to, float limit);
};

} // namespace engine
