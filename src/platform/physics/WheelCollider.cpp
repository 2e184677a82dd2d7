#include "platform/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Layers.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TyreModel.h"
#include "platform/physics/WheelProbe.h"

namespace engine {

namespace {

btTransform PoseOf(const Transform& t) { return ToBt(t.position(), t.rotation()); }

// The wheel's top point and axes in the body object's frame.
void RefreshMount(const BodyEntry& b, const WheelCollider& w, WheelState& st) {
    const Transform& body = b.rb->transform();
    const std::uint32_t version = ChainVersion(w.transform(), &body);
    if (version == st.mountVersion) return;
    st.mountVersion = version;
    const btTransform wheel(ToBt(w.transform().rotation()), ToBt(w.transform().TransformPoint(w.center)));
    st.mount = PoseOf(body).inverse() * wheel;
    st.squareMount = st.mount.getBasis() == btMatrix3x3::getIdentity();
}

// Minimum-norm split of the body's mass over its wheels so that their weights balance about
// the centre of mass (in the ground plane of the body); negative shares are dropped.
void SpreadMass(BodyEntry& b) {
    const std::size_t n = b.wheels.size();
    const float mass = b.rb->mass > 0 ? b.rb->mass : 1.0f;
    std::vector<float> dx(n), dz(n), share(n, mass / n);
    for (std::size_t i = 0; i < n; ++i) {
        const btVector3 p = b.wheels[i]->wheel->state().mount.getOrigin();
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

// The wheel's own part of the tyre's input (the ground's part follows once it is grounded).
void SetTyre(TyreInput& in, const WheelCollider& w, float h, float radius) {
    in.dt = h;
    in.radius = radius;
    in.inertia = 0.5f * std::max(w.mass, 0.1f) * radius * radius;
    in.motorTorque = w.motorTorque;
    in.brakeTorque = std::max(w.brakeTorque, 0.0f);
    in.dampingRate = std::max(w.wheelDampingRate, 0.0f);
    in.forward = w.forwardFriction;
    in.sideways = w.sidewaysFriction;
}

// A grounded wheel between its probe and its tyre: what the force needs once the tyre has run.
struct Contact {
    WheelCollider* wheel = nullptr;
    btVector3 up, fwd, side, normal, point;
    const BodyEntry* groundBody = nullptr;
    const ColliderEntry* ground = nullptr;
    float load = 0, extension = 0;
    float rollingSpin = 0; // a kinematic body's wheels roll without slip
};

// Probes the ground under the wheel and works out its suspension load; true with `c` and the
// tyre's input filled in when the wheel stands on something. A wheel in the air is done here.
bool ProbeWheel(BodyEntry& b, const btTransform& bodyPose, ColliderEntry& e, WheelProbe& probe,
                std::uint32_t groundLayers, float h, const btVector3& gravity, float g, Contact& c, TyreInput& in) {
    WheelCollider& w = *e.wheel;
    WheelState& st = w.state();
    RefreshMount(b, w, st);
    btRigidBody& body = *b.body;
    // A wheel mostly hangs square to its body: its axes are then the body's own.
    const btMatrix3x3 basis = st.squareMount ? bodyPose.getBasis() : bodyPose.getBasis() * st.mount.getBasis();
    const btVector3 up = basis.getColumn(1);
    const btVector3 origin = bodyPose(st.mount.getOrigin());
    const float radius = std::max(w.radius, 0.01f);
    const float travel = std::max(w.suspensionDistance, 0.0f);

    RayResult ground;
    const bool grounded = probe.Cast(origin, origin - up * (travel + radius), groundLayers, ground);
    SetTyre(in, w, h, radius);

    if (!grounded) {
        st.grounded = false;
        st.extension = travel;
        SpinFreeWheel(st.omega, in);
        return false;
    }
    const float dist = ground.fraction * (travel + radius);
    const btVector3 n = ground.normal;
    // The mount's forward axis turned about its up axis: with the right axis square to both,
    // that is forward cos + right sin.
    const float steer = w.steerAngle * Mathf::Deg2Rad;
    btVector3 fwd = basis.getColumn(2) * std::cos(steer) + basis.getColumn(0) * std::sin(steer);
    fwd -= n * fwd.dot(n);
    fwd = fwd.fuzzyZero() ? basis.getColumn(2) : fwd.normalized();
    const btVector3 side = n.cross(fwd);
    const btVector3& p = ground.point;
    const btVector3 com = body.getCenterOfMassPosition();
    const BodyEntry* groundBody = ground.collider->body;
    const btVector3 v = body.getVelocityInLocalPoint(p - com) - VelocityAt(groundBody, p);

    const float ext = std::clamp(dist - radius, 0.0f, travel);
    const float compressionSpeed = -v.dot(up);
    const JointSpring& spring = w.suspensionSpring;
    const float rest = std::clamp(spring.targetPosition, 0.0f, 1.0f) * travel;
    const float carried = g > 0 ? st.sprungMass * g * std::max(0.0f, -up.dot(gravity) / g) : 0.0f;
    float load = carried + spring.spring * (rest - ext) + spring.damper * compressionSpeed;
    if (dist < radius) {
        // Past full compression: a stiff bump stop keeps the body off the ground.
        const float stiff = std::max(10 * spring.spring, 20 * st.sprungMass * std::max(g, 1.0f) / std::max(travel, 0.05f));
        load += stiff * (radius - dist) + 2 * std::sqrt(stiff * st.sprungMass) * std::max(compressionSpeed, 0.0f);
    }
    load = std::max(load, 0.0f);

    in.load = load;
    in.forwardSpeed = v.dot(fwd);
    in.sidewaysSpeed = v.dot(side);
    in.effectiveMass = st.sprungMass;
    if (b.kinematic) c.rollingSpin = in.forwardSpeed / radius;
    c.wheel = &w;
    c.up = up;
    c.fwd = fwd;
    c.side = side;
    c.normal = n;
    c.point = p;
    c.groundBody = groundBody;
    c.ground = ground.collider;
    c.load = load;
    c.extension = ext;
    return true;
}

// Pushes the body (and what it stands on) with the tyre's force and records the contact.
void ApplyContact(BodyEntry& b, const Contact& c, const TyreResult* tyre) {
    WheelCollider& w = *c.wheel;
    WheelState& st = w.state();
    if (!tyre) {
        st.omega = c.rollingSpin;
    } else {
        btRigidBody& body = *b.body;
        const btVector3 com = body.getCenterOfMassPosition();
        const btVector3 force = c.up * c.load + c.fwd * tyre->forwardForce + c.side * tyre->sidewaysForce;
        body.applyForce(force, c.point + c.up * w.forceAppPointDistance - com);
        if (c.groundBody && c.groundBody->inWorld && !c.groundBody->kinematic)
            c.groundBody->body->applyForce(-force, c.point - c.groundBody->body->getCenterOfMassPosition());
        st.hit.forwardSlip = tyre->forwardSlip;
        st.hit.sidewaysSlip = tyre->sidewaysSlip;
    }
    st.grounded = true;
    st.extension = c.extension;
    st.hit.point = FromBt(c.point);
    st.hit.normal = FromBt(c.normal);
    st.hit.forwardDir = FromBt(c.fwd);
    st.hit.sidewaysDir = FromBt(c.side);
    st.hit.force = c.load;
    // A reference is dear to make; the ground is mostly the same collider step after step.
    if (st.hit.collider.get() != c.ground->collider) st.hit.collider = c.ground->collider;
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
    const float g = gravity.length();
    int layer = -1; // the wheels of a body mostly share a layer: its ground layers are looked up once
    std::uint32_t groundLayers = 0;
    for (std::size_t first = 0; first < b.wheels.size(); first += kGroup) {
        const std::size_t n = std::min(kGroup, b.wheels.size() - first);
        Contact contacts[kGroup];
        bool grounded[kGroup];
        float* omegas[kGroup];
        TyreInput inputs[kGroup]; // of the tyres to step, in wheel order
        int tyres = 0;
        for (std::size_t k = 0; k < n; ++k) {
            ColliderEntry& e = *b.wheels[first + k];
            if (e.layer != layer) groundLayers = GroundLayers(layer = e.layer);
            grounded[k] = ProbeWheel(b, pose, e, probe, groundLayers, h, gravity, g, contacts[k], inputs[tyres]);
            if (grounded[k] && !b.kinematic) omegas[tyres++] = &contacts[k].wheel->state().omega;
        }
        TyreResult results[kGroup];
        StepTyres(tyres, omegas, inputs, results);
        int next = 0;
        for (std::size_t k = 0; k < n; ++k) {
            WheelState& st = b.wheels[first + k]->wheel->state();
            if (grounded[k]) ApplyContact(b, contacts[k], b.kinematic ? nullptr : &results[next++]);
            AdvanceSpinAngle(st, h);
        }
    }
}

// ---- the component --------------------------------------------------------------------------

WheelCollider::WheelCollider() : state_(std::make_unique<WheelState>()) { state_->extension = -1; }
WheelCollider::~WheelCollider() = default;

bool WheelCollider::isGrounded() const { return state_->grounded; }
float WheelCollider::rpm() const { return state_->omega * 60.0f / (2 * Mathf::PI); }
float WheelCollider::angularVelocity() const { return state_->omega; }
float WheelCollider::sprungMass() const { return state_->sprungMass; }

float WheelCollider::suspensionTravel() const {
    if (!state_->grounded) return 1;
    return suspensionDistance > 0 ? state_->extension / suspensionDistance : 0;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!state_->grounded) return false;
    hit = state_->hit;
    return true;
}

const WheelHit* WheelCollider::groundHit() const { return state_->grounded ? &state_->hit : nullptr; }

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    const WheelState& st = *state_;
    const BodyEntry* b = st.body;
    btTransform mount;
    if (b && b->inWorld) mount = b->ObjectPose() * st.mount;
    else mount = btTransform(ToBt(transform().rotation()), ToBt(transform().TransformPoint(center)));
    const float extension = st.extension >= 0 ? st.extension : std::max(suspensionDistance, 0.0f);
    const Quaternion mountRotation = FromBt(mount.getRotation());
    position = FromBt(mount.getOrigin()) - (mountRotation * Vec::up) * extension;
    rotation = mountRotation * Quat::AngleAxis(steerAngle, Vec::up) * Quat::AngleAxis(st.spinAngle, Vec::right);
}

} // namespace engine
