#include "platform/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/Layers.h"
#include "platform/core/Transform.h"
#include "platform/physics/Lanes.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TyreModel.h"
#include "platform/physics/WheelProbe.h"

namespace engine {

namespace {

btTransform PoseOf(const Transform& t) { return ToBt(t.position(), t.rotation()); }

// The wheel's top point and axes in the body object's frame, worked out again when the
// wheel's chain of transforms up to the body has changed (rarely: the check stays in line).
[[gnu::noinline]] void MountAgain(const BodyEntry& b, const WheelCollider& w, WheelState& st, std::uint32_t version) {
    const Transform& body = b.rb->transform();
    st.mountVersion = version;
    const btTransform wheel(ToBt(w.transform().rotation()), ToBt(w.transform().TransformPoint(w.center)));
    const btTransform mount = PoseOf(body).inverse() * wheel;
    st.mountOrigin = mount.getOrigin();
    st.mountBasis = mount.getBasis();
    st.squareMount = st.mountBasis == btMatrix3x3::getIdentity();
}

// The wheel's chain up to its body is watched: while no watched transform has changed, the
// chain has not either, and its versions need not be read again.
[[gnu::noinline]] void CheckMount(const BodyEntry& b, const WheelCollider& w, WheelState& st, std::uint32_t changes) {
    const Transform* stop = &b.rb->transform();
    for (const Transform* p = &w.transform(); p && p != stop; p = p->parent()) p->Watch();
    const std::uint32_t version = ChainVersion(w.transform(), stop);
    if (version != st.mountVersion) MountAgain(b, w, st, version);
    st.mountSeenChanges = changes;
    st.mountWatched = true;
}

void RefreshMount(const BodyEntry& b, const WheelCollider& w, WheelState& st) {
    const std::uint32_t changes = Transform::watchedChanges();
    if (!st.mountWatched || changes != st.mountSeenChanges) CheckMount(b, w, st, changes);
}

// Minimum-norm split of the body's mass over its wheels so that their weights balance about
// the centre of mass (in the ground plane of the body); negative shares are dropped.
void SpreadMass(BodyEntry& b) {
    const std::size_t n = b.wheels.size();
    const float mass = b.rb->mass > 0 ? b.rb->mass : 1.0f;
    std::vector<float> dx(n), dz(n), share(n, mass / n);
    for (std::size_t i = 0; i < n; ++i) {
        const btVector3 p = b.wheels[i]->wheel->state().mountOrigin;
        dx[i] = p.x() - b.comLocal.x;
        dz[i] = p.z() - b.comLocal.z;
    }
    // Solve (A A^T) y = (mass, 0, 0) for A = [1; dx; dz] (or fewer rows when the wheels stand
    // in a line), then share_i = y . A_i.
    double sx = 0, sz = 0, sxx = 0, sxz = 0, szz = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sx += dx[i];
        sz += dz[i];
        sxx += dx[i] * dx[i];
        sxz += dx[i] * dz[i];
        szz += dz[i] * dz[i];
    }
    const double N = static_cast<double>(n);
    const double det3 = N * (sxx * szz - sxz * sxz) - sx * (sx * szz - sxz * sz) + sz * (sx * sxz - sxx * sz);
    const double scale = std::max({1.0, sxx, szz}) * N;
    if (std::fabs(det3) > 1e-9 * scale * scale) {
        // First column of the inverse of the symmetric 3x3 matrix, times mass.
        const double c0 = (sxx * szz - sxz * sxz) / det3;
        const double c1 = -(sx * szz - sxz * sz) / det3;
        const double c2 = (sx * sxz - sxx * sz) / det3;
        for (std::size_t i = 0; i < n; ++i) share[i] = static_cast<float>(mass * (c0 + c1 * dx[i] + c2 * dz[i]));
    } else {
        const bool alongZ = szz - sz * sz / N >= sxx - sx * sx / N;
        const std::vector<float>& d = alongZ ? dz : dx;
        const double s = alongZ ? sz : sx, ss = alongZ ? szz : sxx;
        const double det2 = N * ss - s * s;
        if (std::fabs(det2) > 1e-9 * scale) {
            for (std::size_t i = 0; i < n; ++i) share[i] = static_cast<float>(mass * (ss - s * d[i]) / det2);
        }
    }
    float total = 0;
    for (float& s : share) total += (s = std::max(s, 0.0f));
    for (std::size_t i = 0; i < n; ++i)
        b.wheels[i]->wheel->state().sprungMass = total > 0 ? share[i] * mass / total : mass / n;
}

// A wheel stands on what its layer collides with; a wheel on IgnoreCollision still stands on
// everything except other IgnoreCollision colliders.
std::uint32_t GroundLayers(int wheelLayer) {
    const std::uint32_t all = wheelLayer == Layers::IgnoreCollision ? Layers::AllLayers : Layers::CollisionMask(wheelLayer);
    return all & ~(1u << Layers::IgnoreCollision);
}

btVector3 VelocityAt(const BodyEntry* b, const btVector3& p) {
    if (!b || !b->inWorld) return btVector3(0, 0, 0);
    return b->body->getVelocityInLocalPoint(p - b->body->getCenterOfMassPosition());
}

// The spin input of a wheel in the air.
void SetTyre(TyreInput& in, const WheelCollider& w, float h, float radius) {
    in.dt = h;
    in.radius = radius;
    in.inertia = 0.5f * std::max(w.mass, 0.1f) * radius * radius;
    in.motorTorque = w.motorTorque;
    in.brakeTorque = std::max(w.brakeTorque, 0.0f);
    in.dampingRate = std::max(w.wheelDampingRate, 0.0f);
}

// The wheel's own part of its tyre's input, in lane k (the ground's part follows with its load).
void SetTyre(TyreLanes& in, int k, const WheelCollider& w, float h, float radius) {
    in.dt[k] = h;
    in.radius[k] = radius;
    in.inertia[k] = 0.5f * std::max(w.mass, 0.1f) * radius * radius;
    in.motorTorque[k] = w.motorTorque;
    in.brakeTorque[k] = std::max(w.brakeTorque, 0.0f);
    in.dampingRate[k] = std::max(w.wheelDampingRate, 0.0f);
    in.forward.Set(k, w.forwardFriction);
    in.sideways.Set(k, w.sidewaysFriction);
}

// Four wheels' vectors side by side, lane k for the group's wheel k: the sums btVector3 works
// out one wheel at a time, done for the four together with the same float operations in the
// same order per lane, so each lane holds that wheel's result to the bit.
struct Vec4 {
    F4 x, y, z;
    void Put(int k, const btVector3& v) {
        x[k] = v.x();
        y[k] = v.y();
        z[k] = v.z();
    }
    btVector3 At(int k) const { return btVector3(x[k], y[k], z[k]); }
    Vector3 Out(int k) const { return Vector3(x[k], y[k], z[k]); }
};
using engine::Splat; // beside the one for vectors below
Vec4 Splat(const btVector3& v) { return {Splat(v.x()), Splat(v.y()), Splat(v.z())}; }
F4 Dot(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec4 Cross(const Vec4& a, const Vec4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A group's grounded wheels between their probes and their tyres.
struct Group {
    // The mount's forward (col2) and right (col0) axes and its up axis: the body's own, put
    // in every lane at once, unless the probe finds the wheel turned on its body.
    Vec4 col2, col0, up;
    // From the probes: the ground's normal, the hit point and the velocity of what the wheel
    // stands on.
    Vec4 n{}, p{}, groundVelocity{}; // zeros in the lanes of wheels in the air
    F4 cs{}, sn{}; // the steer angle's cosine and sine
    // Worked out in lanes: the tyre's axes on the ground, and the contact point's slip speed.
    Vec4 fwd, side, v;
    // The grounded wheels' tyres and spins (idle lanes for wheels in the air).
    TyreLanes tyre{};
    F4 omega{};
    // Per wheel, as the force needs them once the tyre has run.
    WheelCollider* wheel[4] = {};
    const BodyEntry* groundBody[4] = {};
    const ColliderEntry* ground[4] = {};
    float dist[4] = {}, radius[4] = {}, extension[4] = {};
    float rollingSpin[4] = {}; // a kinematic body's wheels roll without slip
};

// Probes the ground under the group's wheel k; true with its lanes filled in when it stands on
// something. A wheel in the air is done here.
bool ProbeWheel(BodyEntry& b, const btTransform& bodyPose, ColliderEntry& e, WheelProbe& probe,
                std::uint32_t groundLayers, float h, Group& c, int k) {
    WheelCollider& w = *e.wheel;
    WheelState& st = w.state();
    RefreshMount(b, w, st);
    // A wheel mostly hangs square to its body: its axes are then the body's own (read in place).
    btMatrix3x3 turned;
    const btMatrix3x3& basis = st.squareMount ? bodyPose.getBasis() : (turned = bodyPose.getBasis() * st.mountBasis);
    const btVector3 up = basis.getColumn(1);
    const btVector3 origin = bodyPose(st.mountOrigin);
    const float radius = std::max(w.radius, 0.01f);
    const float travel = std::max(w.suspensionDistance, 0.0f);

    RayResult ground;
    const bool grounded = probe.Cast(origin, origin - up * (travel + radius), groundLayers, ground);
    if (!grounded) {
        st.grounded = false;
        st.extension = travel;
        TyreInput in;
        SetTyre(in, w, h, radius);
        SpinFreeWheel(st.omega, in);
        return false;
    }
    SetTyre(c.tyre, k, w, h, radius);
    c.omega[k] = st.omega;
    c.dist[k] = ground.fraction * (travel + radius);
    c.radius[k] = radius;
    // The mount's forward axis turned about its up axis: with the right axis square to both,
    // that is forward cos + right sin (of an unturned wheel: 1 and the angle's own zero).
    const float steer = w.steerAngle * Mathf::Deg2Rad;
    float cs = 1, sn = steer;
    if (steer != 0) {
        cs = std::cos(steer);
        sn = std::sin(steer);
    }
    c.cs[k] = cs;
    c.sn[k] = sn;
    if (!st.squareMount) {
        c.col2.Put(k, basis.getColumn(2));
        c.col0.Put(k, basis.getColumn(0));
        c.up.Put(k, up);
    }
    c.n.Put(k, ground.normal);
    c.p.Put(k, ground.point);
    c.groundBody[k] = ground.collider->body;
    c.groundVelocity.Put(k, VelocityAt(c.groundBody[k], ground.point));
    c.ground[k] = ground.collider;
    c.wheel[k] = &w;
    return true;
}

// The grounded wheels' tyre axes and slip speeds, all four lanes at once.
void FrameWheels(const btRigidBody& body, Group& c) {
    c.fwd = {c.col2.x * c.cs + c.col0.x * c.sn, c.col2.y * c.cs + c.col0.y * c.sn, c.col2.z * c.cs + c.col0.z * c.sn};
    const F4 along = Dot(c.fwd, c.n);
    c.fwd = {c.fwd.x - c.n.x * along, c.fwd.y - c.n.y * along, c.fwd.z - c.n.z * along};
    // fuzzyZero and normalized, as btVector3 has them.
    const F4 length2 = Dot(c.fwd, c.fwd);
    const I4 fuzzy = length2 < Splat(SIMD_EPSILON * SIMD_EPSILON);
    const F4 inverse = Splat(1.0f) / Sqrt(length2);
    c.fwd = {Select(fuzzy, c.col2.x, c.fwd.x * inverse), Select(fuzzy, c.col2.y, c.fwd.y * inverse),
             Select(fuzzy, c.col2.z, c.fwd.z * inverse)};
    c.side = Cross(c.n, c.fwd);
    // The body's velocity at the contact point (getVelocityInLocalPoint), less the ground's.
    const Vec4 com = Splat(body.getCenterOfMassPosition());
    const Vec4 rel = {c.p.x - com.x, c.p.y - com.y, c.p.z - com.z};
    const Vec4 spin = Cross(Splat(body.getAngularVelocity()), rel);
    const Vec4 linear = Splat(body.getLinearVelocity());
    c.v = {linear.x + spin.x - c.groundVelocity.x, linear.y + spin.y - c.groundVelocity.y,
           linear.z + spin.z - c.groundVelocity.z};
}

// What the loads of a group's wheels read, in lanes: the suspension's compression speed, the
// share of gravity along the wheel's up axis, and the contact's slip speeds on the tyre's axes.
struct Lean {
    F4 compression, upright, forwardSpeed, sidewaysSpeed;
    Lean(const Group& c, const btVector3& gravity, float g)
        : compression(-Dot(c.v, c.up)), upright(-Dot(c.up, Splat(gravity)) / g),
          forwardSpeed(Dot(c.v, c.fwd)), sidewaysSpeed(Dot(c.v, c.side)) {}
};

// The suspension load of the group's grounded wheel k, and the rest of its tyre's input.
void LoadWheel(const BodyEntry& b, float g, Group& c, const Lean& lean, int k) {
    WheelCollider& w = *c.wheel[k];
    const WheelState& st = w.state();
    const float radius = c.radius[k], dist = c.dist[k];
    const float travel = std::max(w.suspensionDistance, 0.0f);
    const float ext = std::clamp(dist - radius, 0.0f, travel);
    const float compressionSpeed = lean.compression[k];
    const JointSpring& spring = w.suspensionSpring;
    const float rest = std::clamp(spring.targetPosition, 0.0f, 1.0f) * travel;
    const float carried = g > 0 ? st.sprungMass * g * std::max(0.0f, lean.upright[k]) : 0.0f;
    float load = carried + spring.spring * (rest - ext) + spring.damper * compressionSpeed;
    if (dist < radius) {
        // Past full compression: a stiff bump stop keeps the body off the ground.
        const float stiff = std::max(10 * spring.spring, 20 * st.sprungMass * std::max(g, 1.0f) / std::max(travel, 0.05f));
        load += stiff * (radius - dist) + 2 * std::sqrt(stiff * st.sprungMass) * std::max(compressionSpeed, 0.0f);
    }
    load = std::max(load, 0.0f);

    c.tyre.load[k] = load;
    c.tyre.effectiveMass[k] = st.sprungMass;
    if (b.kinematic) c.rollingSpin[k] = lean.forwardSpeed[k] / radius;
    c.extension[k] = ext;
}

// Records the contact of the group's grounded wheel k.
void RecordContact(const Group& c, int k, const TyreLaneResults* tyre) {
    WheelState& st = c.wheel[k]->state();
    if (!tyre) {
        st.omega = c.rollingSpin[k];
    } else {
        st.omega = c.omega[k];
        st.hit.forwardSlip = tyre->forwardSlip[k];
        st.hit.sidewaysSlip = tyre->sidewaysSlip[k];
    }
    st.grounded = true;
    st.extension = c.extension[k];
    st.hit.point = c.p.Out(k);
    st.hit.normal = c.n.Out(k);
    st.hit.forwardDir = c.fwd.Out(k);
    st.hit.sidewaysDir = c.side.Out(k);
    st.hit.force = c.tyre.load[k];
    // A reference is dear to make; the ground is mostly the same collider step after step.
    if (st.hit.collider.get() != c.ground[k]->collider) st.hit.collider = c.ground[k]->collider;
}

// std::fmod(a, 360) without the library call for the turns a wheel makes in one step: within
// two turns of zero the remainder is one subtraction, exact as fmod is.
float Turns(float a) {
    const float m = std::fabs(a);
    if (m < 360.0f) return a;
    if (m < 720.0f) {
        const float r = a - std::copysign(360.0f, a);
        return r == 0 ? std::copysign(0.0f, a) : r;
    }
    return std::fmod(a, 360.0f);
}

void AdvanceSpinAngle(WheelState& st, float h) {
    st.spinAngle = Turns(st.spinAngle + st.omega * h * Mathf::Rad2Deg);
    if (st.spinAngle < 0) st.spinAngle += 360.0f;
}

} // namespace

void PrepareWheels(BodyEntry& b) {
    for (ColliderEntry* e : b.wheels) {
        WheelState& st = e->wheel->state();
        st.body = &b;
        st.mountVersion = ~0u;
        st.mountWatched = false;
        RefreshMount(b, *e->wheel, st);
    }
    if (!b.wheels.empty()) SpreadMass(b);
}

void StepWheels(BodyEntry& b, btDynamicsWorld& world, float h, const btVector3& gravity) {
    // A wheel's force changes only the body's force sums, which no other wheel of the step
    // reads: all the probes come first, then the tyres together, then the forces in wheel
    // order, exactly as wheel by wheel.
    constexpr std::size_t kGroup = 4;
    const btTransform pose = b.ObjectPose();
    WheelProbe probe(world, b);
    btRigidBody& body = *b.body;
    const float g = gravity.length();
    int layer = -1; // the wheels of a body mostly share a layer: its ground layers are looked up once
    std::uint32_t groundLayers = 0;
    for (std::size_t first = 0; first < b.wheels.size(); first += kGroup) {
        const std::size_t n = std::min(kGroup, b.wheels.size() - first);
        Group c;
        c.col2 = Splat(pose.getBasis().getColumn(2));
        c.col0 = Splat(pose.getBasis().getColumn(0));
        c.up = Splat(pose.getBasis().getColumn(1));
        bool grounded[kGroup];
        bool any = false;
        for (std::size_t k = 0; k < n; ++k) {
            ColliderEntry& e = *b.wheels[first + k];
            if (e.layer != layer) groundLayers = GroundLayers(layer = e.layer);
            grounded[k] = ProbeWheel(b, pose, e, probe, groundLayers, h, c, static_cast<int>(k));
            any |= grounded[k];
        }
        TyreLaneResults tyre{};
        Vec4 force{}, torque{};
        if (any) {
            FrameWheels(body, c);
            const Lean lean(c, gravity, g);
            for (std::size_t k = 0; k < n; ++k)
                if (grounded[k]) LoadWheel(b, g, c, lean, static_cast<int>(k));
            c.tyre.forwardSpeed = lean.forwardSpeed;
            c.tyre.sidewaysSpeed = lean.sidewaysSpeed;
        }
        if (any && !b.kinematic) {
            tyre = StepTyreLanes(c.tyre, c.omega);
            // Each wheel's push (applyForce's sums), in lanes; then added to the body's in
            // wheel order.
            F4 rise{};
            for (std::size_t k = 0; k < n; ++k) rise[k] = c.wheel[k] ? c.wheel[k]->forceAppPointDistance : 0.0f;
            const F4 load = c.tyre.load, forward = tyre.forwardForce, sideways = tyre.sidewaysForce;
            force = {c.up.x * load + c.fwd.x * forward + c.side.x * sideways,
                     c.up.y * load + c.fwd.y * forward + c.side.y * sideways,
                     c.up.z * load + c.fwd.z * forward + c.side.z * sideways};
            const Vec4 com = Splat(body.getCenterOfMassPosition()), factor = Splat(body.getLinearFactor());
            const Vec4 at = {c.p.x + c.up.x * rise - com.x, c.p.y + c.up.y * rise - com.y, c.p.z + c.up.z * rise - com.z};
            torque = Cross(at, {force.x * factor.x, force.y * factor.y, force.z * factor.z});
        }
        for (std::size_t k = 0; k < n; ++k) {
            WheelState& st = b.wheels[first + k]->wheel->state();
            if (grounded[k]) {
                const int i = static_cast<int>(k);
                if (!b.kinematic) {
                    const btVector3 push = force.At(i);
                    body.applyCentralForce(push);
                    body.applyTorque(torque.At(i));
                    const BodyEntry* under = c.groundBody[k];
                    if (under && under->inWorld && !under->kinematic)
                        under->body->applyForce(-push, c.p.At(i) - under->body->getCenterOfMassPosition());
                }
                RecordContact(c, i, b.kinematic ? nullptr : &tyre);
            }
            AdvanceSpinAngle(st, h);
        }
    }
}

// ---- the component --------------------------------------------------------------------------

static_assert(sizeof(WheelState) <= WheelCollider::kStateSize && alignof(WheelState) <= 16);

WheelCollider::WheelCollider() {
    WheelState* st = new (state_) WheelState;
    readout_ = st;
    st->extension = -1;
}
WheelCollider::~WheelCollider() { state().~WheelState(); }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!readout_->grounded) return false;
    hit = readout_->hit;
    return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    const WheelState& st = state();
    const BodyEntry* b = st.body;
    btTransform mount;
    if (b && b->inWorld) mount = b->ObjectPose() * st.mount();
    else mount = btTransform(ToBt(transform().rotation()), ToBt(transform().TransformPoint(center)));
    const float extension = st.extension >= 0 ? st.extension : std::max(suspensionDistance, 0.0f);
    const Quaternion mountRotation = FromBt(mount.getRotation());
    position = FromBt(mount.getOrigin()) - (mountRotation * Vec::up) * extension;
    rotation = mountRotation * Quat::AngleAxis(steerAngle, Vec::up) * Quat::AngleAxis(st.spinAngle, Vec::right);
}

} // namespace engine
