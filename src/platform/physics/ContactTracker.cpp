// Trigger and collision callbacks: gathered from Bullet's contact manifolds during the step,
// handed out after it in the order of the colliders' instance ids, so that nothing in the
// scene changes while the simulation runs and two identical runs see identical callbacks.
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

namespace {

// Trigger overlaps must be real; solid contacts count from the moment the shapes' margins meet.
constexpr float kTriggerDepth = 0.0f;
constexpr float kContactDistance = 0.01f;

ColliderEntry* ColliderAt(const ObjectTag& tag, int childIndex) {
    if (tag.collider) return tag.collider;
    if (!tag.body || childIndex < 0 || childIndex >= static_cast<int>(tag.body->children.size())) return nullptr;
    return tag.body->children[childIndex];
}

btVector3 PointVelocity(const ObjectTag& tag, const btVector3& p) {
    const BodyEntry* b = tag.body;
    if (!b || !b->inWorld) return btVector3(0, 0, 0);
    const btVector3 r = p - b->body->getCenterOfMassPosition();
    return b->stepVelocity + b->stepAngularVelocity.cross(r);
}

enum class Phase { Enter, Stay, Exit };

// Every object that hears about a contact of `c`: its own, and its body's when that differs.
template <typename F> void ForEachListener(Collider& c, F&& call) {
    GameObject* own = &c.gameObject();
    Rigidbody* body = c.attachedRigidbody();
    GameObject* carrier = body ? &body->gameObject() : nullptr;
    for (GameObject* o : {own, carrier != own ? carrier : nullptr}) {
        if (!o || !o->activeInHierarchy()) continue;
        // Callbacks may add or remove components, or destroy the object: walk a snapshot and
        // call each component only while it is still on the living object. (One reference to
        // the object instead of one to each component: this runs for every contact every step.)
        const Ref<GameObject> object(o);
        constexpr std::size_t kInline = 32;
        Component* inlineTargets[kInline];
        std::vector<Component*> moreTargets;
        const std::size_t n = o->components().size();
        Component** targets = inlineTargets;
        if (n > kInline) {
            moreTargets.resize(n);
            targets = moreTargets.data();
        }
        for (std::size_t i = 0; i < n; ++i) targets[i] = o->components()[i].get();
        for (std::size_t i = 0; i < n && object; ++i) {
            const auto& now = o->components();
            Component* comp = targets[i];
            const bool there = (i < now.size() && now[i].get() == comp) ||
                               std::any_of(now.begin(), now.end(), [comp](const auto& p) { return p.get() == comp; });
            if (there) call(*comp);
        }
    }
}

void SendTrigger(Phase phase, Collider& to, Collider& other) {
    ForEachListener(to, [&](Component& comp) {
        switch (phase) {
        case Phase::Enter: comp.OnTriggerEnter(other); break;
        case Phase::Stay: comp.OnTriggerStay(other); break;
        case Phase::Exit: comp.OnTriggerExit(other); break;
        }
    });
}

void SendCollision(Phase phase, Collider& to, const Collision& c) {
    ForEachListener(to, [&](Component& comp) {
        switch (phase) {
        case Phase::Enter: comp.OnCollisionEnter(c); break;
        case Phase::Stay: comp.OnCollisionStay(c); break;
        case Phase::Exit: comp.OnCollisionExit(c); break;
        }
    });
}

Collision About(Collider& other, Vector3 relativeVelocity, float impulse, std::vector<ContactPoint> contacts) {
    Collision c;
    c.collider = &other;
    c.rigidbody = other.attachedRigidbody();
    c.gameObject = c.rigidbody ? &c.rigidbody->gameObject() : &other.gameObject();
    c.relativeVelocity = relativeVelocity;
    c.impulse = impulse;
    c.contacts = std::move(contacts);
    return c;
}

} // namespace

void ContactTracker::BeginStep() {
    current_.clear();
    // Only colliders that leave while the callbacks run need remembering; one re-enabled
    // since then is a newcomer again.
    forgotten_.clear();
    round_ = 0;
}

void ContactTracker::Gather(btDispatcher& dispatcher) {
    ++round_;
    for (const auto& [trigger, other] : touches_) {
        const int t = trigger->collider->GetInstanceID(), o = other->collider->GetInstanceID();
        Pair& pair = current_[{std::min(t, o), std::max(t, o)}];
        if (pair.a) continue;
        pair.a = t < o ? trigger->collider : other->collider;
        pair.b = t < o ? other->collider : trigger->collider;
        pair.trigger = true;
        pair.round = round_;
    }
    touches_.clear();
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const ObjectTag& t0 = TagOf(m->getBody0());
        const ObjectTag& t1 = TagOf(m->getBody1());
        const bool trigger = t0.trigger || t1.trigger;
        const float limit = trigger ? kTriggerDepth : kContactDistance;
        // The points of a manifold nearly always belong to one pair of colliders: look it up once.
        const ColliderEntry *last0 = nullptr, *last1 = nullptr;
        Pair* lastPair = nullptr;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > limit) continue;
            ColliderEntry* c0 = ColliderAt(t0, pt.m_index0);
            ColliderEntry* c1 = ColliderAt(t1, pt.m_index1);
            if (!c0 || !c1) continue;
            const bool swap = c0->collider->GetInstanceID() > c1->collider->GetInstanceID();
            ColliderEntry* a = swap ? c1 : c0;
            ColliderEntry* b = swap ? c0 : c1;
            const ObjectTag& ta = swap ? t1 : t0;
            const ObjectTag& tb = swap ? t0 : t1;
            if (c0 != last0 || c1 != last1) {
                lastPair = &current_[{a->collider->GetInstanceID(), b->collider->GetInstanceID()}];
                last0 = c0;
                last1 = c1;
            }
            Pair& pair = *lastPair;
            if (!pair.a) {
                pair.a = a->collider;
                pair.b = b->collider;
                pair.trigger = trigger;
                pair.round = round_;
            }
            if (trigger) continue;
            pair.impulse += pt.getAppliedImpulse();
            // The contact points are those of the first part of the step that saw the pair.
            if (pair.round != round_) continue;
            // Bullet's normal points from body 1 toward body 0.
            const btVector3 towardA = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
            const btVector3 p = pt.getPositionWorldOnB();
            if (pair.contacts.empty())
                pair.relativeVelocity = FromBt(PointVelocity(tb, p) - PointVelocity(ta, p));
            ContactPoint cp;
            cp.point = FromBt(p);
            cp.normal = FromBt(towardA);
            cp.separation = pt.getDistance();
            cp.thisCollider = a->collider;
            cp.otherCollider = b->collider;
            pair.contacts.push_back(cp);
        }
    }
}

void ContactTracker::Deliver() {
    auto send = [this](Phase phase, Pair& p) {
        Collider* a = p.a.get();
        Collider* b = p.b.get();
        // A collider that left the simulation during an earlier callback hears no more.
        if (!a || !b || Forgotten(*a) || Forgotten(*b)) return;
        if (p.trigger) {
            // The trigger's side hears first.
            const bool aIsTrigger = a->isTrigger;
            Collider& trig = aIsTrigger ? *a : *b;
            Collider& other = aIsTrigger ? *b : *a;
            SendTrigger(phase, trig, other);
            SendTrigger(phase, other, trig);
            return;
        }
        SendCollision(phase, *a, About(*b, p.relativeVelocity, p.impulse, p.contacts));
        std::vector<ContactPoint> mirrored = p.contacts;
        for (ContactPoint& cp : mirrored) {
            cp.normal = -cp.normal;
            std::swap(cp.thisCollider, cp.otherCollider);
        }
        SendCollision(phase, *b, About(*a, -p.relativeVelocity, p.impulse, std::move(mirrored)));
    };

    // Callbacks may end contacts (by disabling colliders); work on the step's own lists.
    std::map<Key, Pair> now = std::move(current_);
    std::map<Key, Pair> before = std::move(previous_);
    current_.clear();
    previous_.clear();
    auto itNow = now.begin();
    auto itBefore = before.begin();
    while (itNow != now.end() || itBefore != before.end()) {
        if (itBefore == before.end() || (itNow != now.end() && itNow->first < itBefore->first)) {
            send(Phase::Enter, itNow->second);
            ++itNow;
        } else if (itNow == now.end() || itBefore->first < itNow->first) {
            send(Phase::Exit, itBefore->second);
            ++itBefore;
        } else {
            send(Phase::Stay, itNow->second);
            ++itNow;
            ++itBefore;
        }
    }
    // Pairs of colliders that left during the callbacks end here, without an exit.
    for (auto it = now.begin(); it != now.end();) {
        Collider* a = it->second.a.get();
        Collider* b = it->second.b.get();
        it = (!a || !b || Forgotten(*a) || Forgotten(*b)) ? now.erase(it) : std::next(it);
    }
    forgotten_.clear();
    previous_ = std::move(now);
}

bool ContactTracker::Forgotten(const Collider& c) const {
    return !forgotten_.empty() && forgotten_.count(c.GetInstanceID()) > 0;
}

void ContactTracker::Forget(const Collider& c) {
    const int id = c.GetInstanceID();
    forgotten_.insert(id);
    for (auto* pairs : {&previous_, &current_})
        for (auto it = pairs->begin(); it != pairs->end();)
            it = (it->first.first == id || it->first.second == id) ? pairs->erase(it) : std::next(it);
}

void ContactTracker::Clear() {
    previous_.clear();
    current_.clear();
    touches_.clear();
    forgotten_.clear();
}

} // namespace engine
