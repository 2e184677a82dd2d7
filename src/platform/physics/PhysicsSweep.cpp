// Continuous detection for fast bodies. Bullet's own sweeps a small sphere at the centre of
// mass, which lets a long body (a car) push half its length into a wall in one step and, with
// a thin wall, come out on the far side. Instead the leading face of the body's box is probed
// along the step's motion with a few rays, and the velocity into anything static it would meet
// is cut to what reaches the surface by the end of the step; the contact then stops it.
#include <algorithm>
#include <cmath>

#include "platform/core/Layers.h"
#include "platform/physics/PhysicsInternal.h"

namespace engine {

namespace {

// The body moves more than this share of its own length in one step before it is probed.
constexpr float kProbeShare = 0.15f;
// Gap kept between the body and the surface it is stopped at.
constexpr float kSkin = 0.02f;
// Surfaces this level are ground: the wheels or the normal contacts deal with them.
constexpr float kGroundLike = 0.7f;

// The compound's own box changes only with its parts or its margin.
void LocalBox(BodyEntry& b, btVector3& mn, btVector3& mx) {
    const btCompoundShape& shape = *b.compound;
    if (b.localBoxOf != &shape || b.localBoxRevision != shape.getUpdateRevision() || b.localBoxMargin != shape.getMargin()) {
        shape.getAabb(btTransform::getIdentity(), b.localLo, b.localHi);
        b.localBoxOf = &shape;
        b.localBoxRevision = shape.getUpdateRevision();
        b.localBoxMargin = shape.getMargin();
    }
    mn = b.localLo;
    mx = b.localHi;
}

} // namespace

void SweepFastBody(BodyEntry& b, btDynamicsWorld& world, float h, const btVector3& up) {
    btRigidBody& body = *b.body;
    const btVector3 v = body.getLinearVelocity();
    const btTransform pose = body.getWorldTransform();
    const btVector3 motion = v * h;
    const btVector3 local = pose.getBasis().transpose() * motion;
    btVector3 mn, mx;
    LocalBox(b, mn, mx);
    const btVector3 half = (mx - mn) * 0.5f, centre = (mx + mn) * 0.5f;
    const int axis = local.absolute().maxAxis();
    if (std::fabs(local[axis]) < kProbeShare * 2 * half[axis]) return;

    // The leading face, a little inside the body so that what already touches it is seen.
    const float sign = local[axis] > 0 ? 1.0f : -1.0f;
    const int u = (axis + 1) % 3, w = (axis + 2) % 3;
    btVector3 face = centre;
    face[axis] += sign * (half[axis] - kSkin);
    const float length = motion.length();
    const btVector3 dir = motion / length;
    RayFilter filter;
    filter.hitTriggers = false;
    filter.ignoreBody = &b;
    filter.staticOnly = true;
    filter.layerMask = b.tag.collides;

    float nearest = length + 2 * kSkin;
    btVector3 normal(0, 0, 0);
    const float offsets[5][2] = {{0, 0}, {0.8f, 0.8f}, {0.8f, -0.8f}, {-0.8f, 0.8f}, {-0.8f, -0.8f}};
    for (const auto& o : offsets) {
        btVector3 start = face;
        start[u] += o[0] * half[u];
        start[w] += o[1] * half[w];
        const btVector3 from = pose * start;
        RayResult hit;
        if (!CastRay(world, from, from + dir * (length + 2 * kSkin), filter, hit)) continue;
        if (hit.normal.dot(dir) > -0.2f || std::fabs(hit.normal.dot(up)) > kGroundLike) continue;
        const float d = hit.fraction * (length + 2 * kSkin);
        if (d < nearest) {
            nearest = d;
            normal = hit.normal;
        }
    }
    if (normal.isZero()) return;
    // Cut only the speed into the surface: a glancing body keeps sliding along it.
    const float approach = -v.dot(normal);
    const float allowed = std::max(nearest - kSkin, 0.0f) * -dir.dot(normal) / h;
    if (approach > allowed) body.setLinearVelocity(v + normal * (approach - allowed));
}

} // namespace engine
