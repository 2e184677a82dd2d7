#pragma once
// The running game: every live scene object, the main loop, the clocks, the routines and the
// engine modules. The newest world is the current one; the static helpers below and the game
// code reach it through World::Current().
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/FrameTimings.h"
#include "platform/core/GameObject.h"
#include "platform/core/Module.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace engine {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Inline: every time and input query of the game asks for it.
    static World* Current() { return current_; }
    static World& Require();
    // Unique for the process's lifetime: a new world may take a gone one's address, never its
    // serial, so state kept per world (the input's frame clock) can tell them apart.
    std::uint64_t serial() const { return serial_; }

    // --- objects -------------------------------------------------------------------------
    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
    // Puts a detached tree into the world at the root (or under `parent`); its components
    // awake (all Awake calls, then all OnEnable calls).
    GameObject& Adopt(std::unique_ptr<GameObject> root, Transform* parent = nullptr);
    // A copy of `original` (live or template), named with "(Clone)", references inside the
    // copied tree pointing into the copy.
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);
    // A detached copy of a tree (no world, not awake), named with "(Clone)", with references
    // inside the tree pointing into the copy. Only registered fields are copied.
    static std::unique_ptr<GameObject> Clone(const GameObject& original);
    // Deferred to the end of the frame.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DontDestroyOnLoad(GameObject& object);

    const std::vector<GameObject*>& objects() const { return objects_; }
    std::vector<GameObject*> Roots() const;

    // --- finding (active objects only, creation order) ----------------------------------
    GameObject* Find(std::string_view nameOrPath) const;
    // Changes whenever objects enter the world, one gains a component, or one is activated or
    // deactivated: a search that found nothing need not be repeated until it changes (renaming
    // is not counted).
    std::uint64_t objectsVersion() const { return objectsVersion_; }
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // Each class's answer is learnt once: a search walks every component, and a failed
    // dynamic_cast climbs the whole class tree.
    template <typename T> T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : components_)
            if (c && (includeInactive || c->gameObject().activeInHierarchy()))
                if (auto* t = detail::ComponentAs<T>(c)) return t;
        return nullptr;
    }
    template <typename T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (c && (includeInactive || c->gameObject().activeInHierarchy()))
                if (auto* t = detail::ComponentAs<T>(c)) out.push_back(t);
        return out;
    }

    // --- scenes ---------------------------------------------------------------------------
    const std::string& activeSceneName() const { return sceneName_; }
    // Destroys every object not marked persistent, then adopts `roots` as the new scene.
    // Called between frames (the scene loader queues it for the end of a frame).
    void ReplaceScene(std::string name, std::vector<std::unique_ptr<GameObject>> roots);
    // Runs `action` at the end of the current frame (after destruction), or now between frames.
    void AtEndOfFrame(std::function<void()> action);

    // --- the loop --------------------------------------------------------------------------
    // One whole frame of `realSeconds` of wall time, in the order of the design.
    void Frame(double realSeconds);
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    bool inFrame() const { return inFrame_; }
    // Wall time of the frames so far, by stage (reset it to measure a stretch).
    FrameTimings& timings() { return timings_; }
    // Asks the loop that drives this world to stop after the current frame.
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Whether anything shows this world. A headless run turns it off, and upkeep that only
    // changes what would be drawn or heard (wheel models following their wheels, HUD texts,
    // engine sounds) is skipped.
    bool drawn() const { return drawn_; }
    void SetDrawn(bool drawn) {
        if (drawn && !drawn_) wakeRested_ = true;
        drawn_ = drawn;
    }

    // --- modules and services -------------------------------------------------------------
    template <typename T> T& AddModule(std::unique_ptr<T> module) {
        T& ref = *module;
        Service* slot = FindService(typeid(T));
        if (slot) slot->module = module.get();
        else services_.push_back({&typeid(T), module.get()});
        modules_.push_back(std::move(module));
        return ref;
    }
    // Asked many times a step (every ray cast finds the physics here): a handful of entries
    // compared by address beat hashing the type's name.
    template <typename T> T* GetModule() const {
        const Service* slot = FindService(typeid(T));
        return slot ? static_cast<T*>(slot->module) : nullptr;
    }

    // --- routines (used through Component) -------------------------------------------------
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutinesOf(const Component& owner);
    std::size_t routineCount() const { return routines_.size(); }
    void AdoptChildRoutine(Routine::Handle parent, Routine::Handle child);

    // --- lifecycle hooks used by GameObject and Component ----------------------------------
    void ComponentAdded(Component& c);
    void ActivationChanged(GameObject& root, bool nowActive);
    void EnabledChanged(Component& c);
    void Reparent(GameObject& object, GameObject* newParent);
    // Takes `c` out of the loop callback now running while the world is not drawn.
    void Rest(Component& c);
    // Takes `c` out of the loop callback now running until Wake, drawn or not.
    void Doze(Component& c);
    void Wake(Component& c);
    // The loop stage that resumes routines waiting on `kind` (used by the routine awaiters).
    double ClockFor(WaitKind kind) const;

private:
    static inline World* current_ = nullptr;
    struct RoutineEntry {
        RoutineId id = 0;
        Routine::Handle handle;
        Component* owner = nullptr;
        std::shared_ptr<Lifeline> ownerLife;
        RoutineId parent = 0;
        std::uint32_t place = 0; // in routines_ and due_
        bool dead = false;
        bool running = false;
    };
    // What decides whether a waiting routine is due, a copy of its promise's wait kept beside
    // the list the pass walks: one that is not due costs no touch of its entry or its frame.
    struct RoutineDue {
        double until = 0.0;
        long long frame = 0;
        WaitKind wait = WaitKind::None;
        bool dead = false;
    };

    void Register(GameObject& root);
    void AwakeTrees(const std::vector<GameObject*>& roots);
    void Unregister(GameObject& object);
    void Unregister(Component& component);
    void DisableAndDestroyCallbacks(Component& c, bool wasActive);
    RoutineEntry* FindRoutine(RoutineId id);
    RoutineEntry* FindRoutine(Routine::Handle h);
    void KillRoutine(RoutineEntry& e);
    void SweepRoutines();
    void RunStarts();
    void RunFixedSteps(FrameStopwatch& watch);
    void ResumeRoutines(WaitKind stage);
    void ProcessDestroyed();
    void DestroyNow(GameObject& object);
    void Compact();
    void Resume(RoutineEntry& entry);
    RoutineEntry& AddRoutine(std::unique_ptr<RoutineEntry> entry);
    void NoteWait(const RoutineEntry& entry);
    template <typename F> void ForEachActive(unsigned char callback, F&& f);

    std::vector<GameObject*> objects_;        // creation order
    std::vector<Component*> components_;      // creation order; null once removed
    // Per loop callback (fixed, frame, late), the places in components_ of the started ones not
    // yet seen to leave it empty, in creation order. Most of a scene's components never take
    // part in the loop (many never start: their objects stay hidden); walking them all three
    // times a step costs more than the ones that do.
    std::vector<std::uint32_t> busy_[3];
    std::uint64_t objectsVersion_ = 0;
    void Track(std::size_t index);
    void WakeRested();
    unsigned char passing_ = 0; // the loop callback whose pass is running, if any
    // Where each list's pass stands: `at` is the entry being called, `end` one past the last
    // it will call. Entries put back during a pass move these so that the pass neither calls
    // anyone twice nor misses one it has not reached.
    struct Walk {
        std::size_t at = 0, end = 0;
        bool on = false;
    };
    Walk walks_[3];
    bool wakeRested_ = false;   // drawn again: the resting components rejoin at the next pass
    std::vector<Ref<Component>> pendingStart_; // weak: a destroyed component simply drops out
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<std::function<void()>> endOfFrame_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<RoutineDue> due_; // one per entry of routines_, in the same places
    // Component::routineOwnersGone() when every routine's owner was last known to be alive: until
    // it moves, the passes need not read each routine's lifeline.
    std::uint64_t ownersGoneSeen_ = 0;
    int routineDepth_ = 0;
    RoutineId nextRoutineId_ = 1;
    bool routinesDied_ = false;     // an entry is dead and not yet swept
    bool fixedStepWaiting_ = false; // a routine may be waiting for the next fixed step
    friend void detail::Suspend(Routine::Handle h, WaitKind kind, double seconds);
    std::vector<std::unique_ptr<Module>> modules_;
    struct Service {
        const std::type_info* type;
        Module* module;
    };
    std::vector<Service> services_;
    const Service* FindService(const std::type_info& type) const {
        for (const Service& s : services_)
            if (s.type == &type) return &s;
        for (const Service& s : services_)
            if (*s.type == type) return &s;
        return nullptr;
    }
    Service* FindService(const std::type_info& type) {
        return const_cast<Service*>(static_cast<const World*>(this)->FindService(type));
    }
    TimeState time_;
    FrameTimings timings_;
    std::string sceneName_;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    bool drawn_ = true;
    bool needsCompact_ = false;
    World* previous_ = nullptr;
    std::uint64_t serial_ = 0;
};

// The current world's operations, as game code calls them.
GameObject& Instantiate(const GameObject& original);
GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
void Destroy(GameObject* object);
void Destroy(Component* component);
void DontDestroyOnLoad(GameObject& object);
GameObject* FindWithTag(std::string_view tag);
std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
GameObject* Find(std::string_view nameOrPath);
template <typename T> T* FindObjectOfType(bool includeInactive = false) {
    return World::Require().FindObjectOfType<T>(includeInactive);
}
template <typename T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return World::Require().FindObjectsOfType<T>(includeInactive);
}

} // namespace engine
