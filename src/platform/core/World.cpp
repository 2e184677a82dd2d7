/*
 * Keeps a running set of scene objects: it owns the roots, lists registered objects and components
 * in flat vectors, and drives them frame by frame. New trees come in through Adopt or
 * ReplaceScene, which link, register and then awake them; Start follows in a later RunStarts,
 * which also enters the component in the busy lists that ForEachActive walks. Destroy marks and
 * queues, and ProcessDestroyed does the removal once the frame is rendered. Removal leaves null
 * slots, because the busy lists refer to components by index, until Compact closes the gaps.
 * Coroutines sit in routines_ beside a parallel due_ table, and are resumed once their wait is
 * over.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace engine {
namespace {

// Takes a snapshot of the tree, so that callers can run callbacks that change the hierarchy
// without walking live child lists.
void CollectTree(GameObject& root, std::vector<GameObject*>& out) {
    root.VisitHierarchy([&](const GameObject& o) {
        out.push_back(const_cast<GameObject*>(&o));
        return true;
    });
}
} // namespace

// Remembers the world that was current before it, and the destructor puts that one back. Nested
// worlds must therefore end in the reverse order of their making.
World::World() : previous_(current_) {
    static std::uint64_t made = 0;
    serial_ = ++made;
    current_ = this;
}

World::~World() {
    // Everything goes at once, as when the game quits: disable and destroy callbacks first,
    // then the objects, then the modules the components may still have talked to.
    std::vector<GameObject*> all = Roots();
    for (GameObject* r : all) DestroyNow(*r);
    // Frames still suspended are destroyed while the modules exist, since their locals may refer
    // to them.
    for (auto& e : routines_)
        if (e->handle) e->handle.destroy();
    routines_.clear();
    due_.clear();
    roots_.clear();
    modules_.clear();
    current_ = previous_;
}


// Gives a reference, so callers need no null check: without a current world the process logs and
// aborts.
World& World::Require() {
    if (!current_) {
        Log::Error("No running world");
        std::abort();
    }
    return *current_;
}

// ---- objects ------------------------------------------------------------------------------

GameObject& World::CreateGameObject(std::string name, Transform* parent) {
    return Adopt(std::make_unique<GameObject>(std::move(name)), parent);
}

// Links the tree first, then refreshes the active flags, registers and awakes, because AwakeTrees
// reads those flags and Awake may look objects up. A parent that belongs to another world, or to
// none, is ignored and the tree becomes a root.
GameObject& World::Adopt(std::unique_ptr<GameObject> root, Transform* parent) {
    // Taken before the pointer is moved away; the object itself stays where it is on the heap.
    GameObject& ref = *root;
    if (parent && parent->gameObject().world() == this) {
        parent->gameObject().AttachChild(std::move(root), parent->gameObject().children().size());
    } else {
        roots_.push_back(std::move(root));
    }
    ref.RefreshActiveInHierarchy();
    Register(ref);
    AwakeTrees({&ref});
    return ref;
}

// Appends the tree to the flat lists and stores in each entry its own index, so that Unregister
// finds the slot without a search. With 5 objects listed, a tree of 3 takes the indices 5, 6 and
// 7.
void World::Register(GameObject& root) {
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    ++objectsVersion_;
    for (GameObject* o : tree) {
        o->world_ = this;
        o->worldIndex_ = objects_.size();
        objects_.push_back(o);
        for (auto& c : o->components_) {
            c->worldIndex_ = components_.size();
            components_.push_back(c.get());
        }
    }
}

void World::AwakeTrees(const std::vector<GameObject*>& roots) {
    // All Awake calls of the batch first, then all OnEnable calls: every component of a scene
    // has published itself before any of them starts talking to the others.
    std::vector<Component*> batch;
    for (GameObject* r : roots) {
        std::vector<GameObject*> tree;
        CollectTree(*r, tree);
        for (GameObject* o : tree)
            if (o->activeInHierarchy_)
                for (auto& c : o->components_) batch.push_back(c.get());
    }
    // An Awake or OnEnable may destroy other components of the batch. The refs then give null
    // where the raw pointers would dangle.
    std::vector<Ref<Component>> refs(batch.begin(), batch.end());
    for (auto& r : refs) {
        Component* c = r.get();
        // The flag is set before the call, so an Awake that activates objects itself cannot lead
        // to a second Awake here. The active state is tested again because an earlier callback may
        // have changed it.
        if (c && !c->awoken_ && !c->destroyed_ && c->gameObject_->activeInHierarchy_) {
            c->awoken_ = true;
            c->Awake();
        }
    }
    for (auto& r : refs) {
        Component* c = r.get();
        if (c && c->awoken_ && c->enabled_ && !c->enableCalled_ && !c->destroyed_ && c->gameObject_->activeInHierarchy_) {
            c->enableCalled_ = true;
            c->OnEnable();
            // A component switched off and on before its Start is queued twice; RunStarts skips
            // the second entry because started_ is set by then.
            if (!c->started_) pendingStart_.push_back(c);
        }
    }
}

// On an inactive object the component is just registered; its Awake comes from AwakeTrees when the
// object is activated.
void World::ComponentAdded(Component& c) {
    c.worldIndex_ = components_.size();
    components_.push_back(&c);
    ++objectsVersion_;
    if (!c.gameObject_->activeInHierarchy_) return;
    c.awoken_ = true;
    c.Awake();
    // Awake may have disabled or destroyed the component, or toggled it so that EnabledChanged has
    // already called OnEnable and queued the Start. Hence the full test after it.
    if (c.enabled_ && !c.destroyed_ && c.gameObject_->activeInHierarchy_ && !c.enableCalled_) {
        c.enableCalled_ = true;
        c.OnEnable();
        pendingStart_.push_back(&c);
    }
}

// Activation goes through AwakeTrees, which awakes what has not been awake yet and enables the
// rest. Deactivation also stops the routines of the components, which merely disabling one in
// EnabledChanged does not.
void World::ActivationChanged(GameObject& root, bool nowActive) {
    ++objectsVersion_;
    if (nowActive) {
        AwakeTrees({&root});
        return;
    }
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    for (GameObject* o : tree)
        for (auto& c : o->components_) {
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
            StopRoutinesOf(*c);
        }
}

// enableCalled_ records which callback came last, so OnEnable and OnDisable alternate even if the
// same value is set twice. A component not yet awake is left to AwakeTrees.
void World::EnabledChanged(Component& c) {
    if (!c.gameObject_->activeInHierarchy_ || !c.awoken_) return;
    if (c.enabled_ && !c.enableCalled_) {
        c.enableCalled_ = true;
        c.OnEnable();
        if (!c.started_) pendingStart_.push_back(&c);
    } else if (!c.enabled_ && c.enableCalled_) {
        c.enableCalled_ = false;
        c.OnDisable();
    }
}

// Moves ownership from the old parent, or from the roots, to the new one. Callbacks follow only
// when the active state really flips: moving an active object under an inactive parent disables
// it, while a move between two active parents calls nothing.
void World::Reparent(GameObject& object, GameObject* newParent) {
    const bool wasActive = object.activeInHierarchy_;
    std::unique_ptr<GameObject> owned;
    if (GameObject* old = object.parent_) {
        owned = old->DetachChild(&object);
    } else {
        auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == &object; });
        // An object with no parent that is not a root here is not owned by this world, so nothing
        // is changed.
        if (it == roots_.end()) return;
        owned = std::move(*it);
        roots_.erase(it);
    }
    if (newParent) newParent->AttachChild(std::move(owned), newParent->children_.size());
    else roots_.push_back(std::move(owned));
    object.RefreshActiveInHierarchy();
    if (wasActive != object.activeInHierarchy_) ActivationChanged(object, object.activeInHierarchy_);
}

GameObject& World::Instantiate(const GameObject& original, Transform* parent) {
    return Adopt(Clone(original), parent);
}

// Builds the copy in two passes. The first makes the objects and components and maps each source
// object to its copy; the second remaps the fields with that map. The second has to wait for the
// whole tree, as a field may refer to an object copied later. The result is registered and awoken
// by Adopt.
std::unique_ptr<GameObject> World::Clone(const GameObject& original) {
    const Registry& registry = Registry::Get();
    std::unordered_map<const GameObject*, GameObject*> map;
    std::vector<std::pair<const TypeInfo*, Component*>> copies;

    auto clone = [&](auto&& self, const GameObject& src) -> std::unique_ptr<GameObject> {
        auto dst = std::make_unique<GameObject>(src.name);
        dst->tag = src.tag;
        dst->layer = src.layer;
        dst->activeSelf_ = src.activeSelf_;
        Transform& t = dst->transform();
        t.SetLocalPosition(src.transform().localPosition());
        t.SetLocalRotation(src.transform().localRotation());
        t.SetLocalScale(src.transform().localScale());
        map[&src] = dst.get();
        // Starts at 1: the new object comes with its own transform, whose values were set above.
        for (std::size_t i = 1; i < src.components_.size(); ++i) {
            const Component& sc = *src.components_[i];
            const TypeInfo* info = registry.Find(typeid(sc));
            // The copy goes on without this component, so one unregistered type does not spoil the
            // whole tree.
            if (!info || !info->create) {
                Log::Error("Cannot copy a component of an unregistered type on '" + src.Path() + "'");
                continue;
            }
            std::unique_ptr<Component> dc = info->create();
            registry.CopyFields(*info, dc.get(), &sc);
            dc->enabled_ = sc.enabled_;
            // The raw pointer stays good after the next line hands over ownership, since the
            // component does not move on the heap.
            copies.emplace_back(info, dc.get());
            dst->AddComponent(std::move(dc));
        }
        for (auto& child : src.children_) dst->AddChild(self(self, *child));
        return dst;
    };
    std::unique_ptr<GameObject> root = clone(clone, original);
    RemapContext remap(map);
    for (auto& [info, c] : copies) registry.RemapFields(*info, c, remap);
    // Only the root is renamed; the children keep their names, so paths below the root still
    // match.
    root->name += "(Clone)";
    return root;
}

GameObject& World::Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
    // Place the copy before it awakes, so that its components see their starting pose.
    std::unique_ptr<GameObject> copy = Clone(original);
    Transform& t = copy->transform();
    t.SetLocalPosition(parent ? parent->InverseTransformPoint(position) : position);
    // Takes the parent's rotation off the wanted world rotation. Under a parent turned 90 degrees
    // about the up axis, a wanted 120 about that axis becomes a local 30.
    t.SetLocalRotation(parent ? Quat::Inverse(parent->rotation()) * rotation : rotation);
    return Adopt(std::move(copy), parent);
}

// Marks the whole tree at once, so ForEachActive passes over it from now on, while the memory
// stays until ProcessDestroyed. Destroying it again, or one of its marked children, does nothing.
void World::Destroy(GameObject* object) {
    if (!object || object->destroyMarked_) return;
    object->VisitHierarchy([](const GameObject& o) {
        const_cast<GameObject&>(o).destroyMarked_ = true;
        return true;
    });
    destroyQueue_.emplace_back(object);
}

// The flag stops further passes and a pending Start at once; OnDisable and OnDestroy come later
// from ProcessDestroyed.
void World::Destroy(Component* component) {
    if (!component || component->destroyed_) return;
    if (dynamic_cast<Transform*>(component)) {
        Log::Error("Destroying a transform is not allowed; destroy its object instead");
        return;
    }
    component->destroyed_ = true;
    componentDestroyQueue_.emplace_back(component);
}

// Climbs to the root because ReplaceScene looks at the flag of roots alone.
void World::DontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    while (root->parent_) root = root->parent_;
    root->persistent_ = true;
}

// A copy, so that a caller can destroy roots while going through it.
std::vector<GameObject*> World::Roots() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

// Keeps callbacks paired: OnDisable answers an OnEnable still open, and OnDestroy comes only to a
// component that was awoken. Routines end between the two, so none outlives its owner's OnDestroy.
void World::DisableAndDestroyCallbacks(Component& c, bool wasActive) {
    if (wasActive && c.enableCalled_) {
        c.enableCalled_ = false;
        c.OnDisable();
    }
    StopRoutinesOf(c);
    if (c.awoken_) c.OnDestroy();
}

// Empties the slot instead of erasing it: an erase would shift the indices held by the busy lists
// and by a pass in progress. The identity test keeps an outdated index from clearing another
// component's slot.
void World::Unregister(Component& c) {
    if (c.worldIndex_ < components_.size() && components_[c.worldIndex_] == &c) components_[c.worldIndex_] = nullptr;
    needsCompact_ = true;
}

void World::Unregister(GameObject& o) {
    if (o.worldIndex_ < objects_.size() && objects_[o.worldIndex_] == &o) objects_[o.worldIndex_] = nullptr;
    for (auto& c : o.components_) Unregister(*c);
    o.world_ = nullptr;
}

// Runs the callbacks of the whole tree while its objects still exist, then takes them out of the
// lists, and frees them last. A component can thus still reach its parent or children in
// OnDestroy.
void World::DestroyNow(GameObject& object) {
    std::vector<GameObject*> tree;
    CollectTree(object, tree);
    for (GameObject* o : tree) {
        o->destroyMarked_ = true;
        const bool active = o->activeInHierarchy_;
        for (auto& c : o->components_) DisableAndDestroyCallbacks(*c, active);
    }
    for (GameObject* o : tree) Unregister(*o);
    if (GameObject* p = object.parent_) {
        // Detaching gives back the ownership, and the reset frees the object together with its
        // children.
        auto owned = p->DetachChild(&object);
        owned.reset();
    } else {
        auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == &object; });
        if (it != roots_.end()) roots_.erase(it);
    }
}

void World::ProcessDestroyed() {
    // Callbacks may destroy more, so this repeats until both queues are empty. Each queue is moved
    // to a local first, because adding to it during the loop could reallocate it.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        auto components = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& ref : components) {
            Component* c = ref.get();
            // The ref is null when the component has already gone, for instance with its object.
            if (!c) continue;
            GameObject& owner = c->gameObject();
            DisableAndDestroyCallbacks(*c, owner.activeInHierarchy_);
            Unregister(*c);
            auto it = std::find_if(owner.components_.begin(), owner.components_.end(),
                                   [&](auto& p) { return p.get() == c; });
            if (it != owner.components_.end()) {
                owner.components_.erase(it);
                owner.RecountContactListeners();
            }
        }
        auto objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : objects)
            if (GameObject* o = ref.get()) DestroyNow(*o);
    }
}

// Closes the gaps left by Unregister and keeps the order: A, null, B, C becomes A, B, C, and B's
// index goes from 2 to 1. Indices change, so the busy lists are rebuilt from the components, and a
// pass must not be walking them meanwhile.
void World::Compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    std::erase(components_, nullptr);
    std::erase(objects_, nullptr);
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->worldIndex_ = i;
    // Slots 0, 1 and 2 stand for the callback bits 1, 2 and 4. Going up by index leaves the lists
    // sorted, which Track's binary search relies on.
    for (int slot = 0; slot < 3; ++slot) {
        busy_[slot].clear();
        const unsigned char callback = static_cast<unsigned char>(1u << slot);
        for (std::size_t i = 0; i < components_.size(); ++i)
            if (components_[i]->started_ && !((components_[i]->idle_ | components_[i]->resting_) & callback))
                busy_[slot].push_back(static_cast<std::uint32_t>(i));
    }
    for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->worldIndex_ = i;
}

// ---- finding ------------------------------------------------------------------------------

GameObject* World::Find(std::string_view nameOrPath) const {
    // With a slash, the first name must be that of an active root and the rest is searched below
    // it: "A/B/C" looks in root A for "B/C". Roots sharing a name are tried in turn. Without a
    // slash, objects at any depth are compared in the order of registration.
    const auto slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        const std::string_view rootName = nameOrPath.substr(0, slash);
        for (auto& r : roots_)
            if (r->activeInHierarchy_ && r->name == rootName)
                if (Transform* t = r->transform().Find(nameOrPath.substr(slash + 1)))
                    if (t->gameObject().activeInHierarchy_) return &t->gameObject();
        return nullptr;
    }
    // Null entries belong to objects removed since the last Compact.
    for (GameObject* o : objects_)
        if (o && o->activeInHierarchy_ && o->name == nameOrPath) return o;
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    for (GameObject* o : objects_)
        if (o && o->activeInHierarchy_ && o->tag == tag) return o;
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* o : objects_)
        if (o && o->activeInHierarchy_ && o->tag == tag) out.push_back(o);
    return out;
}

// ---- scenes -------------------------------------------------------------------------------

void World::ReplaceScene(std::string name, std::vector<std::unique_ptr<GameObject>> roots) {
    // Destroys at once instead of queueing, so the old scene is gone before the modules hear of
    // the change and before the new roots are registered.
    for (GameObject* r : Roots())
        if (!r->persistent_) DestroyNow(*r);
    Compact();
    sceneName_ = std::move(name);
    for (auto& m : modules_) m->SceneReplaced(*this);
    // All roots are registered before the first Awake, so a component can find objects of any root
    // of the new scene there.
    std::vector<GameObject*> adopted;
    for (auto& r : roots) {
        GameObject& ref = *r;
        roots_.push_back(std::move(r));
        ref.RefreshActiveInHierarchy();
        Register(ref);
        adopted.push_back(&ref);
    }
    AwakeTrees(adopted);
}

// Puts off work that would disturb a frame in progress, such as changing the lists being walked.
// Outside a frame the action runs before this returns.
void World::AtEndOfFrame(std::function<void()> action) {
    if (inFrame_) endOfFrame_.push_back(std::move(action));
    else action();
}

// ---- the loop -----------------------------------------------------------------------------

void World::Track(std::size_t index) {
    const auto at = static_cast<std::uint32_t>(index);
    // Enters the index in the three lists, whether or not the component uses each callback;
    // ForEachActive drops the entries that turn out idle.
    for (int slot = 0; slot < 3; ++slot) {
        std::vector<std::uint32_t>& list = busy_[slot];
        std::size_t place = list.size();
        // Starts come in the order components were registered: nearly always a new last entry.
        if (!list.empty() && list.back() >= at) {
            // The last entry is not below `at`, so the search finds a place inside the list and
            // the result can be read. In 2, 5, 9 the index 5 is already there, while 7 goes to
            // place 2.
            auto it = std::lower_bound(list.begin(), list.end(), at);
            if (*it == at) continue;
            place = static_cast<std::size_t>(it - list.begin());
        }
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(place), at);
        // Keeps a pass in progress on its current entry. With 2, 5, 9 and the cursor at place 1,
        // inserting 3 gives 2, 3, 5, 9, and the cursor moves to 2, still on 5. Without the shift,
        // 5 would be called twice.
        if (Walk& w = walks_[slot]; w.on) {
            if (place <= w.at) ++w.at;
            ++w.end;
        }
    }
}

// Takes the component out of the callback now being passed, until it is woken. It does nothing
// outside a pass or while drawn_ is set; Doze below does not ask about drawn_.
void World::Rest(Component& c) {
    if (!drawn_ && passing_) c.resting_ |= passing_;
}

void World::Doze(Component& c) { c.resting_ |= passing_; }

// Clears the resting bits of all callbacks and tracks the component again, as a pass or Compact
// may have dropped it from the lists. Where it is still listed, Track changes nothing.
void World::Wake(Component& c) {
    c.resting_ = 0;
    if (c.started_ && c.worldIndex_ < components_.size() && components_[c.worldIndex_] == &c) Track(c.worldIndex_);
}

void World::WakeRested() {
    wakeRested_ = false;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c || !c->resting_) continue;
        c->resting_ = 0;
        // One not yet started is tracked by RunStarts when its turn comes.
        if (c->started_) Track(i);
    }
}

template <typename F> void World::ForEachActive(unsigned char callback, F&& f) {
    // Between passes, so that putting the rested back does not shift a list being walked.
    if (wakeRested_ && !passing_) WakeRested();
    // The outer values are kept and restored, so a callback may itself set off another pass.
    const unsigned char outer = passing_;
    passing_ = callback;
    // `callback` must have exactly one bit set: 4 gives slot 2.
    const int slot = std::countr_zero(callback); // the bit's place, as Compact lays the lists out
    std::vector<std::uint32_t>& list = busy_[slot];
    // What the callbacks add waits for the next pass, as it always has.
    Walk& walk = walks_[slot];
    const Walk outerWalk = walk;
    walk = Walk{0, list.size(), true};
    bool sawIdle = false;
    // The second bound matters when a nested pass has trimmed the list below the end noted at the
    // start.
    for (; walk.at < walk.end && walk.at < list.size(); ++walk.at) {
        const std::uint32_t i = list[walk.at];
        Component* c = i < components_.size() ? components_[i] : nullptr;
        if (!c) continue;
        if ((c->idle_ | c->resting_) & callback) {
            sawIdle = true;
            continue;
        }
        // Disabled or inactive components are passed over but stay listed, so enabling them again
        // needs no Track.
        if (c->enabled_ && c->started_ && !c->destroyed_ && c->gameObject_->activeInHierarchy_ && !c->gameObject_->destroyMarked_)
            f(*c);
    }
    // Idle entries are removed after the walk, since erasing during it would shift the places
    // still to come. Null slots are left for Compact.
    if (sawIdle)
        std::erase_if(list, [&](std::uint32_t i) {
            return i < components_.size() && components_[i] && ((components_[i]->idle_ | components_[i]->resting_) & callback);
        });
    walk = outerWalk;
    passing_ = outer;
}

void World::RunStarts() {
    if (pendingStart_.empty()) return;
    // Moved out first, so what a Start creates is queued for the next frame instead of growing the
    // list being walked.
    std::vector<Ref<Component>> pending = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& r : pending) {
        Component* c = r.get();
        if (!c || c->started_ || c->destroyed_) continue;
        // It leaves the queue here; EnabledChanged or AwakeTrees queues it again.
        if (!c->isActiveAndEnabled()) continue; // Start waits until it is enabled again
        // Set and tracked before the call, so Start runs once even if it toggles the component,
        // and the updates of this same frame reach it.
        c->started_ = true;
        if (c->worldIndex_ < components_.size() && components_[c->worldIndex_] == c) Track(c->worldIndex_);
        c->Start();
    }
}

void World::RunFixedSteps(FrameStopwatch& watch) {
    // Time that does not fill a step is carried over. With steps of 0.02, a frame of 0.05 runs two
    // and keeps 0.01; another 0.05 then makes 0.06 and runs three. A step length of zero or less
    // runs none, which also prevents an endless loop.
    time_.accumulator += time_.deltaTime;
    // A tiny tolerance so that frames adding up to exactly one step do not miss it to rounding.
    while (time_.fixedDeltaTime > 0.0f && time_.accumulator + 1e-9 >= time_.fixedDeltaTime) {
        // Copied, so that a callback changing fixedDeltaTime does not alter the length of the step
        // under way.
        const float step = time_.fixedDeltaTime;
        time_.inFixedStep = true;
        ForEachActive(Component::kIdleFixedUpdate, [](Component& c) { c.FixedUpdate(); });
        watch.Lap(timings_.logic);
        for (auto& m : modules_) m->FixedStep(*this, step);
        watch.Lap(timings_.physics);
        time_.fixedTime += step;
        time_.accumulator -= step;
        // After the physics, so routines waiting for a fixed step see its results, and with
        // inFixedStep still set.
        ResumeRoutines(WaitKind::FixedStep);
        time_.inFixedStep = false;
    }
}

void World::Frame(double realSeconds) {
    inFrame_ = true;
    const float real = static_cast<float>(std::max(0.0, realSeconds));
    // Both clocks advance by the capped time: with a maximum of 0.1, a stall of 2 seconds counts
    // as 0.1 and does not bring a flood of fixed steps. A timeScale of 0 halts the scaled clock
    // while the unscaled one goes on.
    time_.unscaledDeltaTime = std::min(real, time_.maximumDeltaTime);
    time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += time_.unscaledDeltaTime;
    ++time_.frameCount;

    FrameStopwatch watch;
    for (auto& m : modules_) m->PollInput(*this);
    watch.Lap(timings_.input);
    // Starts come before the steps and updates, so a component has started before its first
    // update.
    RunStarts();
    RunFixedSteps(watch);
    ForEachActive(Component::kIdleUpdate, [](Component& c) { c.Update(); });
    ResumeRoutines(WaitKind::NextFrame);
    ForEachActive(Component::kIdleLateUpdate, [](Component& c) { c.LateUpdate(); });
    watch.Lap(timings_.logic);
    for (auto& m : modules_) m->Render(*this);
    watch.Lap(timings_.render);

    ProcessDestroyed();
    // Cleared before the actions run, so an action that calls AtEndOfFrame has its own carried out
    // at once and not lost or delayed.
    inFrame_ = false;
    auto actions = std::move(endOfFrame_);
    endOfFrame_.clear();
    for (auto& a : actions) a();
    for (auto& m : modules_) m->FrameEnd(*this);
    // Catches what the actions and FrameEnd destroyed, before the sweep and Compact tidy the
    // lists.
    ProcessDestroyed();
    SweepRoutines();
    Compact();
    watch.Lap(timings_.logic);
    ++timings_.frames;
}

// ---- routines -----------------------------------------------------------------------------

double World::ClockFor(WaitKind kind) const {
    // Kinds that do not wait for a time get the scaled clock too; their `until` is not read.
    return kind == WaitKind::UnscaledSeconds ? time_.unscaledTime : time_.time;
}

World::RoutineEntry* World::FindRoutine(RoutineId id) {
    for (auto& e : routines_)
        if (!e->dead && e->id == id) return e.get();
    return nullptr;
}

World::RoutineEntry* World::FindRoutine(Routine::Handle h) {
    for (auto& e : routines_)
        if (!e->dead && e->handle == h) return e.get();
    return nullptr;
}

// Mirrors the promise in due_, so ResumeRoutines can judge a wait without touching the coroutine's
// frame.
void World::NoteWait(const RoutineEntry& entry) {
    const Routine::promise_type& pr = entry.handle.promise();
    RoutineDue& d = due_[entry.place];
    d.wait = pr.wait;
    d.frame = pr.frame;
    d.until = pr.until;
}

void World::Resume(RoutineEntry& entry) {
    ++routineDepth_;
    entry.running = true;
    // Cleared first, so that a wait found afterwards was set during this run and is not left over
    // from the last one.
    entry.handle.promise().wait = WaitKind::None;
    entry.handle.resume();
    // Entries live on the heap and are swept only at depth 0, so `entry` is still valid here,
    // and so is its place (due_ itself may have grown).
    entry.running = false;
    --routineDepth_;
    if (entry.dead) {
        // Stopped from inside itself: finish the job now that it is suspended.
        if (entry.handle) entry.handle.destroy();
        entry.handle = {};
    } else if (entry.handle.done()) {
        entry.handle.destroy();
        entry.handle = {};
        entry.dead = true;
        due_[entry.place].dead = true;
        routinesDied_ = true;
        // Frees the waiting parent in both its promise and due_. The next NextFrame pass resumes
        // it: in the same frame if the child ended in a fixed step. A parent still running when
        // its child ends at once gets None copied by its own NoteWait.
        if (entry.parent)
            if (RoutineEntry* p = FindRoutine(entry.parent)) {
                p->handle.promise().wait = WaitKind::None;
                due_[p->place].wait = WaitKind::None;
            }
    } else {
        // Its promise's wait changes only while it runs (its awaiters) or here in the world.
        NoteWait(entry);
    }
}

// `place` is the index in both vectors, which must grow and shrink together.
World::RoutineEntry& World::AddRoutine(std::unique_ptr<RoutineEntry> entry) {
    entry->place = static_cast<std::uint32_t>(routines_.size());
    RoutineEntry& ref = *entry;
    routines_.push_back(std::move(entry));
    due_.push_back(RoutineDue{});
    return ref;
}

// Takes over the coroutine and runs it to its first suspension before returning. It may have ended
// by then; stopping it by its id is then harmless. An empty routine gives 0.
RoutineId World::StartRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return 0;
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId_++;
    entry->handle = h;
    entry->owner = &owner;
    // Lets a pass see that the owner has gone without touching the owner pointer, which may
    // dangle.
    entry->ownerLife = owner.lifeline();
    owner.ranRoutines_ = true;
    RoutineEntry& ref = AddRoutine(std::move(entry));
    Resume(ref);
    return ref.id;
}

void World::AdoptChildRoutine(Routine::Handle parent, Routine::Handle child) {
    RoutineEntry* p = FindRoutine(parent);
    if (!p) {
        // The parent has been stopped meanwhile, and nobody else would free the child's frame.
        child.destroy();
        return;
    }
    // Must be set before the child runs: a child that ends at once sets it back to None. Set
    // afterwards, Child would stay and the parent would not be resumed.
    parent.promise().wait = WaitKind::Child;
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId_++;
    entry->handle = child;
    // The child shares the parent's owner, so it stops with that component as well.
    entry->owner = p->owner;
    entry->ownerLife = p->ownerLife;
    entry->parent = p->id;
    RoutineEntry& ref = AddRoutine(std::move(entry));
    Resume(ref);
}

// Stops the routine and the children it waits for. The entry stays in place, marked dead, until
// SweepRoutines, so loops over routines_ keep their indices.
void World::KillRoutine(RoutineEntry& e) {
    if (e.dead) return;
    e.dead = true;
    due_[e.place].dead = true;
    routinesDied_ = true;
    for (auto& c : routines_)
        if (!c->dead && c->parent == e.id) KillRoutine(*c);
    // A coroutine may be destroyed only while suspended. One that stops itself is left to Resume,
    // which frees it once it has returned.
    if (!e.running && e.handle) {
        e.handle.destroy();
        e.handle = {};
    }
}

void World::StopRoutine(RoutineId id) {
    if (RoutineEntry* e = FindRoutine(id)) KillRoutine(*e);
}

void World::StopRoutinesOf(const Component& owner) {
    // Asked for every component that goes, of every routine: most components never run one.
    if (!owner.ranRoutines_) return;
    for (std::size_t i = 0; i < routines_.size(); ++i)
        if (!routines_[i]->dead && routines_[i]->owner == &owner) KillRoutine(*routines_[i]);
}

void World::SweepRoutines() {
    // Twice a step and once a frame, while routines seldom end: nothing dead, nothing to sweep.
    if (routineDepth_ > 0 || !routinesDied_) return;
    routinesDied_ = false; // at depth 0 none is running, so every dead one goes now
    const auto goes = [](const std::unique_ptr<RoutineEntry>& e) { return e->dead && !e->running; };
    // Entries before the first dead one need no move; later live ones slide down in order. With a,
    // dead, b, dead, c, `kept` starts at 1, b goes to 1, c to 2, and both vectors shrink to 3.
    std::size_t kept = static_cast<std::size_t>(std::find_if(routines_.begin(), routines_.end(), goes) - routines_.begin());
    for (std::size_t i = kept; i < routines_.size(); ++i) {
        if (goes(routines_[i])) continue;
        routines_[kept] = std::move(routines_[i]);
        routines_[kept]->place = static_cast<std::uint32_t>(kept);
        due_[kept] = due_[i];
        ++kept;
    }
    routines_.resize(kept);
    due_.resize(kept);
}

void World::ResumeRoutines(WaitKind stage) {
    if (stage == WaitKind::FixedStep) {
        // Most fixed steps find no routine waiting for one; a routine gone with its owner is
        // then left for the frame's own pass.
        if (!fixedStepWaiting_) return;
        fixedStepWaiting_ = false; // those resumed here note it again if they wait once more
    }
    // Every owner alive when this pass began is checked in it only if one may have gone since
    // the last pass that checked them all; one that goes during the pass makes the rest check.
    const std::uint64_t goneAtStart = Component::routineOwnersGone();
    // Only a pass run from inside a routine can meet one still running: outside, each resumed
    // here has returned before the next is looked at.
    const bool nested = routineDepth_ > 0;
    const bool checksAll = goneAtStart != ownersGoneSeen_ && !nested;
    bool checks = goneAtStart != ownersGoneSeen_;
    // Routines started during the pass lie beyond n and wait for the next one.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // By place, not by reference: a routine resumed here may start others and grow due_.
        const RoutineDue& d = due_[i];
        if (d.dead || (nested && routines_[i]->running)) continue;
        if (checks && !routines_[i]->ownerLife->object) {
            KillRoutine(*routines_[i]);
            continue;
        }
        bool ready = false;
        switch (d.wait) {
        case WaitKind::None: ready = stage == WaitKind::NextFrame; break;
        // The frame test keeps a routine that began its wait earlier in this frame, say in a fixed
        // step of frame 10, from resuming before frame 11.
        case WaitKind::NextFrame: ready = stage == WaitKind::NextFrame && time_.frameCount > d.frame; break;
        case WaitKind::ScaledSeconds:
            // Checked once a frame, so a wait ends in the first frame that reaches its time; the
            // small tolerance absorbs rounding.
            ready = stage == WaitKind::NextFrame && time_.frameCount > d.frame && time_.time + 1e-9 >= d.until;
            break;
        case WaitKind::UnscaledSeconds:
            ready = stage == WaitKind::NextFrame && time_.frameCount > d.frame && time_.unscaledTime + 1e-9 >= d.until;
            break;
        case WaitKind::FixedStep: ready = stage == WaitKind::FixedStep; break;
        // Not resumed from here: the end of the child turns the wait into None.
        case WaitKind::Child: ready = false; break;
        }
        if (ready) {
            Resume(*routines_[i]);
            checks = Component::routineOwnersGone() != ownersGoneSeen_; // only a routine can end one
        }
    }
    // Stores the count from the start, not the present one. If the count went from 5 to 6 during
    // the pass, entries already passed were not checked for the sixth, and storing 5 makes the
    // next pass check again.
    if (checksAll) ownersGoneSeen_ = goneAtStart;
    SweepRoutines();
}

namespace detail {
void Suspend(Routine::Handle h, WaitKind kind, double seconds) {
    auto& p = h.promise();
    p.wait = kind;
    World* w = World::Current();
    // Without this note the fixed step pass would return early and leave the routine waiting.
    if (w && kind == WaitKind::FixedStep) w->fixedStepWaiting_ = true;
    p.frame = w ? w->time().frameCount : 0;
    p.until = (w ? w->ClockFor(kind) : 0.0) + seconds;
}
void AdoptChild(Routine::Handle parent, Routine::Handle child) {
    if (World* w = World::Current()) w->AdoptChildRoutine(parent, child);
    else child.destroy();
}
} // namespace detail

// ---- free functions -----------------------------------------------------------------------

GameObject& Instantiate(const GameObject& original) { return World::Require().Instantiate(original); }
// These shorthands act on the current world; with none, Require ends the process, even when the
// object passed to Destroy is null.
GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
    return World::Require().Instantiate(original, position, rotation, parent);
}
void Destroy(GameObject* object) { World::Require().Destroy(object); }
void Destroy(Component* component) { World::Require().Destroy(component); }
void DontDestroyOnLoad(GameObject& object) { World::Require().DontDestroyOnLoad(object); }
GameObject* FindWithTag(std::string_view tag) { return World::Require().FindWithTag(tag); }
std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) { return World::Require().FindGameObjectsWithTag(tag); }
GameObject* Find(std::string_view nameOrPath) { return World::Require().Find(nameOrPath); }

} // namespace engine
