// Trigger and collision callbacks: gathered from Bullet's contact manifolds during the step,
// handed out after it in the order of the colliders' instance ids, so that nothing in the
// scene changes while the simulation runs and two identical runs see identical callbacks.
#include <algorithm>
#include <array>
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

std::uint8_t TriggerCallback(Phase phase) {
    return phase == Phase::Enter ? Component::kTriggerEnter
           : phase == Phase::Stay ? Component::kTriggerStay
                                  : Component::kTriggerExit;
}

std::uint8_t CollisionCallback(Phase phase) {
    return phase == Phase::Enter ? Component::kCollisionEnter
           : phase == Phase::Stay ? Component::kCollisionStay
                                  : Component::kCollisionExit;
}

// The objects that hear about a contact of `c`: its own, and its body's when that differs.
// A pair keeps them while it lives: a collider that moves to another body leaves its pairs.
Listening Listeners(const Collider& c) {
    GameObject* own = &c.gameObject();
    Rigidbody* body = c.attachedRigidbody();
    GameObject* carrier = body ? &body->gameObject() : nullptr;
    return {own, carrier != own ? carrier : nullptr};
}

// The callbacks first: they rule out most objects (a car's body part handles none) without
// a look at the line that holds the active flag.
bool Hears(const GameObject* o, std::uint8_t callback) {
    return o && (o->contactCallbacks() & callback) && o->activeInHierarchy();
}

// Whether any component would hear the callback: most contacts concern nobody, and then
// there is nothing to build or to walk.
bool Heard(const Listening& objects, std::uint8_t callback) {
    return Hears(objects[0], callback) || Hears(objects[1], callback);
}

// Calls every component that handles `callback` on the objects that hear about a collider.
template <typename F> void ForEachListener(const Listening& objects, std::uint8_t callback, F&& call) {
    for (GameObject* o : objects) {
        if (!Hears(o, callback)) continue;
        // Callbacks may add or remove components, or destroy the object: walk a snapshot and
        // call each component only while it is still on the living object. (One reference to
        // the object instead of one to each component: this runs for every contact every step.)
        struct Target {
            std::size_t index; // where it stood, when known: the re-check looks there first
            Component* component;
        };
        constexpr std::size_t kUnknown = ~std::size_t{0};
        constexpr std::size_t kInline = 32;
        static_assert(GameObject::kListenersAtHand <= kInline);
        Target inlineTargets[kInline];
        std::vector<Target> moreTargets;
        Target* targets = inlineTargets;
        std::size_t n = 0;
        const std::uint8_t listeners = o->contactListenerCount();
        if (listeners != GameObject::kManyListeners) {
            for (std::size_t k = 0; k < listeners; ++k)
                if (o->contactListenerCallbacks(k) & callback) targets[n++] = {kUnknown, o->contactListener(k)};
        } else {
            const auto& all = o->components();
            if (all.size() > kInline) {
                moreTargets.resize(all.size());
                targets = moreTargets.data();
            }
            for (std::size_t i = 0; i < all.size(); ++i)
                if (all[i]->contactCallbacks() & callback) targets[n++] = {i, all[i].get()};
        }
        // One handler (the usual case) is called before anything could change the object.
        if (n == 1) {
            call(*targets[0].component);
            continue;
        }
        const Ref<GameObject> object(o);
        for (std::size_t k = 0; k < n && object; ++k) {
            const auto& now = o->components();
            const std::size_t i = targets[k].index;
            Component* comp = targets[k].component;
            const bool there = (i < now.size() && now[i].get() == comp) ||
                               std::any_of(now.begin(), now.end(), [comp](const auto& p) { return p.get() == comp; });
            if (there) call(*comp);
        }
    }
}

void SendTrigger(Phase phase, const Listening& to, Collider& other) {
    ForEachListener(to, TriggerCallback(phase), [&](Component& comp) {
        switch (phase) {
        case Phase::Enter: comp.OnTriggerEnter(other); break;
        case Phase::Stay: comp.OnTriggerStay(other); break;
        case Phase::Exit: comp.OnTriggerExit(other); break;
        }
    });
}

void SendCollision(Phase phase, const Listening& to, const Collision& c) {
    ForEachListener(to, CollisionCallback(phase), [&](Component& comp) {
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
    ++step_;
    // Only colliders that leave while the callbacks run need remembering; one re-enabled
    // since then is a newcomer again.
    forgotten_.clear();
    round_ = 0;
}

ContactTracker::Pair& ContactTracker::Find(Collider& a, Collider& b, bool trigger) {
    const Key key = KeyOf(a.GetInstanceID(), b.GetInstanceID());
    // The index is searched only for a pair that is new, or whose table entry another took.
    std::uint32_t slot = recent_[RecentOf(key)];
    if (slot >= slots_.size() || slots_[slot].key != key) {
        slot = Lookup(key);
        recent_[RecentOf(key)] = slot;
    }
    Pair& pair = slots_[slot];
    // Seen already in this step, when its colliders were alive (nothing dies during a step).
    if (pair.seen == step_) return pair;
    if (!pair.a || !pair.b) {
        pair.a = &a;
        pair.b = &b;
        pair.hearA = Listeners(a);
        pair.hearB = Listeners(b);
        pair.contacts.clear();
    }
    pair.seen = step_;
    pair.trigger = trigger;
    pair.round = round_;
    pair.relativeVelocity = Vector3(0, 0, 0);
    pair.impulse = 0;
    pair.points = 0;
    return pair;
}

std::uint32_t ContactTracker::Lookup(Key key) {
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
    const std::size_t at = static_cast<std::size_t>(it - keys_.begin());
    if (it != keys_.end() && *it == key) return slotOf_[at];
    std::uint32_t slot;
    if (freeSlots_.empty()) {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        // A reused record starts as a new one would, but keeps its contact list's room.
        Pair& fresh = slots_[slot];
        fresh.trigger = false;
        fresh.round = 0;
        fresh.relativeVelocity = Vector3(0, 0, 0);
        fresh.impulse = 0;
        fresh.contacts.clear();
        fresh.points = 0;
        fresh.seen = 0;
        fresh.handed = false;
    }
    slots_[slot].key = key;
    keys_.insert(it, key);
    slotOf_.insert(slotOf_.begin() + static_cast<std::ptrdiff_t>(at), slot);
    // A table kept four times the pairs' number seldom has two share an entry.
    if (keys_.size() * 4 > recent_.size()) {
        --recentShift_;
        recent_.assign(recent_.size() * 2, kNoSlot);
    }
    return slot;
}

void ContactTracker::Gather(btDispatcher& dispatcher) {
    ++round_;
    for (const auto& [trigger, other] : touches_) {
        const bool first = trigger->collider->GetInstanceID() < other->collider->GetInstanceID();
        Find(first ? *trigger->collider : *other->collider, first ? *other->collider : *trigger->collider, true);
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
                lastPair = &Find(*a->collider, *b->collider, trigger);
                last0 = c0;
                last1 = c1;
            }
            Pair& pair = *lastPair;
            if (trigger) continue;
            pair.impulse += pt.getAppliedImpulse();
            // The contact points are those of the first part of the step that saw the pair.
            if (pair.round != round_) continue;
            // Bullet's normal points from body 1 toward body 0.
            const btVector3 towardA = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
            const btVector3 p = pt.getPositionWorldOnB();
            if (pair.points == 0)
                pair.relativeVelocity = FromBt(PointVelocity(tb, p) - PointVelocity(ta, p));
            if (pair.points == pair.contacts.size()) {
                ContactPoint& added = pair.contacts.emplace_back();
                added.thisCollider = a->collider;
                added.otherCollider = b->collider;
            }
            ContactPoint& cp = pair.contacts[pair.points++];
            cp.point = FromBt(p);
            cp.normal = FromBt(towardA);
            cp.separation = pt.getDistance();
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
            if (a->isTrigger) {
                SendTrigger(phase, p.hearA, *b);
                SendTrigger(phase, p.hearB, *a);
            } else {
                SendTrigger(phase, p.hearB, *a);
                SendTrigger(phase, p.hearA, *b);
            }
            return;
        }
        const std::uint8_t callback = CollisionCallback(phase);
        if (Heard(p.hearA, callback)) SendCollision(phase, p.hearA, About(*b, p.relativeVelocity, p.impulse, p.contacts));
        if (!Heard(p.hearB, callback)) return;
        std::vector<ContactPoint> mirrored = p.contacts;
        for (ContactPoint& cp : mirrored) {
            cp.normal = -cp.normal;
            std::swap(cp.thisCollider, cp.otherCollider);
        }
        SendCollision(phase, p.hearB, About(*a, -p.relativeVelocity, p.impulse, std::move(mirrored)));
    };

    // In key order: a pair this step found is new or stays; one only handed out before exits
    // with what it last had. Callbacks may end contacts (by disabling colliders): the list
    // stays as it is until they are done.
    delivering_ = true;
    for (std::size_t i = 0; i < slotOf_.size(); ++i) {
        Pair& p = slots_[slotOf_[i]];
        if (p.seen == step_) {
            if (p.contacts.size() != p.points) p.contacts.resize(p.points);
            send(p.handed ? Phase::Stay : Phase::Enter, p);
        } else if (p.handed) {
            send(Phase::Exit, p);
        }
    }
    delivering_ = false;
    // The next hand-out compares with this step's pairs; those of colliders that left during
    // the callbacks end here, without an exit.
    DropPairs([this](Key, Pair& p) {
        const Collider* a = p.a.get();
        const Collider* b = p.b.get();
        if (p.seen != step_ || !a || !b || Forgotten(*a) || Forgotten(*b)) return true;
        p.handed = true;
        return false;
    });
    forgotten_.clear();
    if (clearAfter_) Clear();
}

template <typename Drop> void ContactTracker::DropPairs(Drop&& drop) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        const std::uint32_t slot = slotOf_[i];
        Pair& p = slots_[slot];
        if (drop(keys_[i], p)) {
            p.key = kNoKey;
            p.a.reset();
            p.b.reset();
            freeSlots_.push_back(slot);
            continue;
        }
        if (kept != i) {
            keys_[kept] = keys_[i];
            slotOf_[kept] = slot;
        }
        ++kept;
    }
    keys_.resize(kept);
    slotOf_.resize(kept);
}

void ContactTracker::Forget(const Collider& c) {
    const int id = c.GetInstanceID();
    forgotten_.push_back(id);
    if (delivering_) return;
    DropPairs([id](Key key, const Pair&) { return Involves(key, id); });
}

void ContactTracker::Clear() {
    if (delivering_) {
        clearAfter_ = true;
        return;
    }
    clearAfter_ = false;
    slots_.clear();
    freeSlots_.clear();
    keys_.clear();
    slotOf_.clear();
    touches_.clear();
    forgotten_.clear();
}

} // namespace engine
