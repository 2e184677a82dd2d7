/*
 * Drives a world through hand-stepped frames and compares what its components saw with what was
 * expected. Probe components append an entry per callback to the shared calls list, so the order
 * across several objects shows up as one vector; the fixture empties that list before each of its
 * tests, and tests empty it again to look at one phase alone. Other tests read look-ups, copies,
 * references and transforms directly. The routine tests write to logs of their own and pick frame
 * lengths so that each wait ends on a known frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/core/World.h"

using namespace engine;

namespace {

// Shared by all components of a test, because only a single list can show the order of calls
// between different objects. Entries have the form label, dot, callback name.
std::vector<std::string> calls;

// The Update calls among those recorded, in order.
std::vector<std::string> UpdateCalls() {
    std::vector<std::string> updates;
    // The dot is part of the suffix on purpose: "a.FixedUpdate" and "a.LateUpdate" also end in
    // "Update", but not in ".Update", so they are left out.
    for (const std::string& c : calls)
        if (c.ends_with(".Update")) updates.push_back(c);
    return updates;
}

// Records its callbacks under its label, which tells several probes apart in one list. The
// counters serve tests that care how often a callback ran rather than in which order. The two
// references, one to an object and one to a component, are there for the copy test, which expects
// both kinds to be redirected.
struct Probe : Component {
    std::string label = "probe";
    Ref<GameObject> other;
    Ref<Probe> peer;
    int updates = 0;
    int fixedUpdates = 0;

    void Awake() override { calls.push_back(label + ".Awake"); }
    void OnEnable() override { calls.push_back(label + ".OnEnable"); }
    void Start() override { calls.push_back(label + ".Start"); }
    void FixedUpdate() override {
        ++fixedUpdates;
        calls.push_back(label + ".FixedUpdate");
    }
    void Update() override {
        ++updates;
        calls.push_back(label + ".Update");
    }
    void LateUpdate() override { calls.push_back(label + ".LateUpdate"); }
    void OnDisable() override { calls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { calls.push_back(label + ".OnDestroy"); }
};

// Names the type and the fields that carry its label and references; the counters stay
// unregistered. SetUp calls this before each test while the registry is reached through a global
// accessor, so registering the same name again has to be harmless.
void RegisterProbe() {
    Registry::Get().Component<Probe>("Test.Probe").Field("label", &Probe::label).Field("other", &Probe::other).Field("peer", &Probe::peer);
}

// The label is set before the component is handed over, because adding to an active object in a
// world runs Awake and OnEnable at once, and both write the label. Set afterwards, they would be
// recorded as "probe". The object takes ownership; the returned reference lasts only as long as
// the component does.
Probe& AddProbe(GameObject& o, const std::string& label) {
    auto p = std::make_unique<Probe>();
    p->label = label;
    return static_cast<Probe&>(o.AddComponent(std::move(p)));
}

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        RegisterProbe();
    }
    // Built anew for each test, as gtest makes a fresh fixture object each time. Being a member,
    // it outlives the local variables of the test body.
    World world;
};

// Awake and OnEnable run while the component is being added, but Start waits for the first frame.
// That frame lasts 0.02 s, exactly one fixed step, so a single FixedUpdate is expected, ahead of
// Update.
TEST_F(WorldTest, LoopOrderFollowsTheFrameStages) {
    GameObject& o = world.CreateGameObject("A");
    AddProbe(o, "a");
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    calls.clear();
    world.Frame(0.02);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

// Sixty frames of 1/60 s make one second, and 1 / 0.02 gives 50 fixed steps. At scale zero another
// sixty frames add no scaled time and so no steps, yet Update still runs: 60 + 60 = 120 calls.
// Only the unscaled delta keeps its 1/60 s.
TEST_F(WorldTest, FixedStepsFollowScaledTimeAndStopAtScaleZero) {
    GameObject& o = world.CreateGameObject("A");
    Probe& p = AddProbe(o, "a");
    for (int i = 0; i < 60; ++i) world.Frame(1.0 / 60.0);
    EXPECT_EQ(p.fixedUpdates, 50); // one second of 0.02 s steps
    Time::SetTimeScale(0.0f);
    for (int i = 0; i < 60; ++i) world.Frame(1.0 / 60.0);
    EXPECT_EQ(p.fixedUpdates, 50);
    EXPECT_EQ(p.updates, 120);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 60.0f);
}

// A 5 s frame counts as a third of a second, both in the delta and in the running time. Tests that
// need exact waits therefore have to keep their frames below that limit.
TEST_F(WorldTest, LongFramesAreClampedToTheMaximumDelta) {
    world.Frame(5.0);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 3.0f);
    EXPECT_NEAR(Time::time(), 1.0f / 3.0f, 1e-6);
}

// The tree is built outside the world and enters it in one piece through Adopt. Both Awakes come
// before the first OnEnable, parent ahead of child, so an OnEnable may rely on the whole batch
// having been awakened.
TEST_F(WorldTest, AwakeRunsForTheWholeBatchBeforeAnyOnEnable) {
    auto root = std::make_unique<GameObject>("Root");
    auto child = std::make_unique<GameObject>("Child");
    AddProbe(*root, "r");
    AddProbe(*child, "c");
    root->AddChild(std::move(child));
    world.Adopt(std::move(root));
    EXPECT_EQ(calls, (std::vector<std::string>{"r.Awake", "c.Awake", "r.OnEnable", "c.OnEnable"}));
}

// Switching the parent off leaves the child's own flag on, which is why activeSelf stays true
// while activeInHierarchy turns false. A component added under an inactive parent has its Awake
// held back until the parent is switched on, when Awake and OnEnable follow each other. Awake is
// not repeated later; switching off again brings OnDisable alone.
TEST_F(WorldTest, DeactivationDisablesTheSubtreeAndDefersAwakeOfInactiveObjects) {
    GameObject& parent = world.CreateGameObject("P");
    GameObject& child = world.CreateGameObject("C", &parent.transform());
    parent.SetActive(false);
    AddProbe(child, "c"); // inactive: no Awake yet
    EXPECT_TRUE(calls.empty());
    parent.SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    calls.clear();
    parent.SetActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.OnDisable"}));
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
}

TEST_F(WorldTest, DisabledComponentGetsNoUpdatesAndStartsWhenEnabled) {
    GameObject& o = world.CreateGameObject("A");
    Probe& p = AddProbe(o, "a");
    p.SetEnabled(false);
    world.Frame(0.02);
    EXPECT_EQ(p.updates, 0);
    p.SetEnabled(true);
    world.Frame(0.02);
    EXPECT_EQ(p.updates, 1);
    // The list is not cleared in this test, so this looks through both frames for a Start.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "a.Start"), calls.end());
}

// The loop keeps short lists of the components it has to call; one that starts late, after
// others were destroyed and the lists rebuilt, still takes its place in creation order.
TEST_F(WorldTest, LateStartersUpdateInCreationOrder) {
    // Created first but inactive, so its component starts last while still ranking first.
    // Appending late starters to the end of the update list would give b before a.
    GameObject& hidden = world.CreateGameObject("Hidden");
    hidden.SetActive(false);
    AddProbe(hidden, "a");
    GameObject& doomed = world.CreateGameObject("Doomed");
    AddProbe(doomed, "d");
    GameObject& plain = world.CreateGameObject("Plain");
    struct Plain : Component {}; // leaves every callback empty
    plain.AddComponent(std::make_unique<Plain>());
    AddProbe(world.CreateGameObject("B"), "b");
    world.Frame(0.02);
    // Removing an object that sits between the two others makes the loop rebuild its lists before
    // the late starter joins.
    world.Destroy(&doomed);
    world.Frame(0.02);
    hidden.SetActive(true);
    calls.clear();
    world.Frame(0.02);
    const std::vector<std::string> updates = UpdateCalls();
    EXPECT_EQ(updates, (std::vector<std::string>{"a.Update", "b.Update"}));
}

// A callback resting while nobody draws the world must come back, in creation order, once the
// world is drawn again, and must not take the other callbacks or components with it.
TEST_F(WorldTest, RestingCallbacksRejoinWhenTheWorldIsDrawnAgain) {
    // Rests from inside its own Update once the world is undrawn. Its LateUpdate never asks to
    // rest, which lets the test see that resting applies to one callback and not to the whole
    // component.
    struct Lamp : Component {
        std::string label;
        int updates = 0, lates = 0;
        void Update() override {
            ++updates;
            calls.push_back(label + ".Update");
            if (!gameObject().world()->drawn()) RestWhileUndrawn();
        }
        void LateUpdate() override { ++lates; }
    };
    auto& first = static_cast<Lamp&>(world.CreateGameObject("L").AddComponent(std::make_unique<Lamp>()));
    first.label = "lamp";
    AddProbe(world.CreateGameObject("B"), "b");
    world.SetDrawn(false);
    first.RestWhileUndrawn(); // outside a pass: nothing to rest
    for (int i = 0; i < 3; ++i) world.Frame(0.02);
    // In the first undrawn frame the Update runs once and asks to rest, so the next two frames
    // skip it. LateUpdate runs in all three. The request made before the loop had no effect;
    // otherwise this count would be 0.
    EXPECT_EQ(first.updates, 1);
    EXPECT_EQ(first.lates, 3);
    world.SetDrawn(true);
    calls.clear();
    world.Frame(0.02);
    const std::vector<std::string> updates = UpdateCalls();
    EXPECT_EQ(updates, (std::vector<std::string>{"lamp.Update", "b.Update"}));
    world.Frame(0.02);
    // One call before resting plus one in each of the two drawn frames makes 3.
    EXPECT_EQ(first.updates, 3);
}

// Look-ups remember per class whether it is the type asked for: the answers must hold for a
// derived class, a class beside it, and the same question asked again.
TEST_F(WorldTest, ComponentLookUpsFindDerivedClassesAndSkipOthers) {
    struct Special : Probe {};
    struct Other : Component {};
    GameObject& o = world.CreateGameObject("A");
    auto& other = static_cast<Other&>(o.AddComponent(std::make_unique<Other>()));
    auto& special = static_cast<Special&>(o.AddComponent(std::make_unique<Special>()));
    AddProbe(o, "plain");
    // The second round asks the same questions again, so a wrongly remembered answer shows up as
    // well as a wrong first one. The special component was added before the plain probe, so the
    // look-up for the base class has to return the special one, the first match. The new empty
    // object checks that an answer remembered for a class is not mistaken for one about an object.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(o.GetComponent<Probe>(), &special);
        EXPECT_EQ(o.GetComponent<Special>(), &special);
        EXPECT_EQ(o.GetComponent<Other>(), &other);
        EXPECT_EQ(o.GetComponents<Probe>().size(), 2u);
        EXPECT_EQ(world.CreateGameObject("B").GetComponent<Probe>(), nullptr);
    }
}

TEST_F(WorldTest, DestroyIsDeferredAndReferencesReadNullAfterwards) {
    GameObject& o = world.CreateGameObject("A");
    Probe& p = AddProbe(o, "a");
    // One reference to the object and one to its component: both have to turn null by themselves
    // when the object goes, without anyone resetting them.
    Ref<GameObject> ref(&o);
    Ref<Probe> pref(&p);
    world.Frame(0.02);
    calls.clear();
    world.Destroy(&o);
    EXPECT_TRUE(ref); // still there until the end of the frame
    world.Frame(0.02);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(pref);
    EXPECT_EQ(world.Find("A"), nullptr);
    // No "a.Update" appears although a frame ran after Destroy: a marked object gets no further
    // updates, only its two closing callbacks.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
}

TEST_F(WorldTest, CopiesAreNamedCloneAndPointIntoThemselves) {
    GameObject& car = world.CreateGameObject("Car");
    GameObject& wheel = world.CreateGameObject("Wheel", &car.transform());
    GameObject& outside = world.CreateGameObject("Outside");
    Probe& body = AddProbe(car, "body");
    Probe& w = AddProbe(wheel, "wheel");
    // The car points at its own wheel and at the wheel's probe, while the wheel points at an
    // object beside the car. A copy has to redirect the first two into itself and leave the third
    // alone.
    body.other = &wheel;
    body.peer = &w;
    w.other = &outside;
    car.tag = "Player";

    GameObject& copy = world.Instantiate(car, Vector3(1, 2, 3), Quat::Identity());
    // Only the root of the copy gets the suffix; the copied child below keeps the plain name
    // "Wheel".
    EXPECT_EQ(copy.name, "Car(Clone)");
    EXPECT_EQ(copy.tag, "Player");
    EXPECT_EQ(copy.transform().position(), Vector3(1, 2, 3));
    auto* copyBody = copy.GetComponent<Probe>();
    ASSERT_NE(copyBody, nullptr);
    ASSERT_EQ(copy.children().size(), 1u);
    GameObject* copyWheel = copy.children()[0].get();
    EXPECT_EQ(copyWheel->name, "Wheel");
    EXPECT_EQ(copyBody->other.get(), copyWheel);
    EXPECT_EQ(copyBody->peer.get(), copyWheel->GetComponent<Probe>());
    EXPECT_EQ(copyWheel->GetComponent<Probe>()->other.get(), &outside); // outside the copy: kept
    EXPECT_NE(copy.GetInstanceID(), car.GetInstanceID());
}

TEST_F(WorldTest, FindsSeeActiveObjectsInCreationOrder) {
    GameObject& a = world.CreateGameObject("Racer");
    GameObject& b = world.CreateGameObject("Racer");
    GameObject& c = world.CreateGameObject("Hidden");
    a.tag = b.tag = c.tag = "Opponent";
    AddProbe(a, "a");
    AddProbe(b, "b");
    AddProbe(c, "c");
    c.SetActive(false);
    // Two active objects share this name, and the one created first is returned.
    EXPECT_EQ(world.Find("Racer"), &a);
    EXPECT_EQ(world.FindGameObjectsWithTag("Opponent"), (std::vector<GameObject*>{&a, &b}));
    EXPECT_EQ(world.FindObjectsOfType<Probe>().size(), 2u);
    // Passing true counts the component on the inactive object too, giving 3 instead of 2.
    EXPECT_EQ(world.FindObjectsOfType<Probe>(true).size(), 3u);
    GameObject& child = world.CreateGameObject("Node 1", &a.transform());
    // A slash walks from a named object down to its child. The look-up on a transform below starts
    // at that transform, so its path leaves the first name out.
    EXPECT_EQ(world.Find("Racer/Node 1"), &child);
    EXPECT_EQ(a.transform().Find("Node 1"), &child.transform());
}

TEST_F(WorldTest, PersistentObjectsSurviveASceneChange) {
    GameObject& keep = world.CreateGameObject("Sound");
    world.CreateGameObject("Track");
    // Marks the object to be kept. ReplaceScene drops the unmarked "Track" at once, with no frame
    // needed in between, and then takes ownership of the new roots.
    world.DontDestroyOnLoad(keep);
    std::vector<std::unique_ptr<GameObject>> next;
    next.push_back(std::make_unique<GameObject>("Menu"));
    world.ReplaceScene("Menu", std::move(next));
    EXPECT_EQ(world.activeSceneName(), "Menu");
    EXPECT_NE(world.Find("Sound"), nullptr);
    EXPECT_EQ(world.Find("Track"), nullptr);
    EXPECT_NE(world.Find("Menu"), nullptr);
}

TEST_F(WorldTest, TransformsComposeThroughParents) {
    GameObject& p = world.CreateGameObject("P");
    GameObject& c = world.CreateGameObject("C", &p.transform());
    p.transform().SetPosition(Vector3(10, 0, 0));
    p.transform().SetEulerAngles(Vector3(0, 90, 0));
    c.transform().SetLocalPosition(Vector3(0, 0, 1)); // one metre ahead of the parent
    EXPECT_NEAR(c.transform().position().x, 11.0f, 1e-5);
    EXPECT_NEAR(c.transform().position().z, 0.0f, 1e-5);
    EXPECT_NEAR(c.transform().forward().x, 1.0f, 1e-5); // positive yaw turns toward right
    // Leaving the parent keeps the place in the world, so x stays at 11 although the local
    // position was (0, 0, 1).
    c.transform().SetParent(nullptr);
    EXPECT_NEAR(c.transform().position().x, 11.0f, 1e-5);
    EXPECT_EQ(p.transform().childCount(), 0);
    // The way back: (11, 0, 0) minus the parent's (10, 0, 0) is (1, 0, 0), and undoing the 90
    // degree yaw turns that into one unit along z.
    EXPECT_NEAR(p.transform().InverseTransformPoint(Vector3(11, 0, 0)).z, 1.0f, 1e-5);
}

// A remembered position follows every change up the chain: the object's own, a parent's, a
// grandparent's, a new parent, and another object asked about.
TEST_F(WorldTest, RememberedPositionFollowsTheChain) {
    GameObject& top = world.CreateGameObject("Top");
    GameObject& mid = world.CreateGameObject("Mid", &top.transform());
    GameObject& node = world.CreateGameObject("Node", &mid.transform());
    GameObject& other = world.CreateGameObject("Other");
    node.transform().SetLocalPosition(Vector3(1, 0, 0));
    RememberedPosition memo;
    // Compares exactly, without a tolerance: the remembered answer has to be the very value the
    // transform works out afresh. Asking twice in a row with no change between covers the case
    // where nothing needs recomputing.
    auto agrees = [&](GameObject& o) {
        const Vector3 a = memo.Of(o.transform()), b = o.transform().position();
        return a == b;
    };
    EXPECT_TRUE(agrees(node));
    EXPECT_TRUE(agrees(node));
    // Only the grandparent changes here. The node moves from (1, 0, 0) to (0, 0, -1), so a memo
    // that watched just the node and its parent would be stale.
    top.transform().SetEulerAngles(Vector3(0, 90, 0));
    EXPECT_TRUE(agrees(node));
    mid.transform().SetLocalPosition(Vector3(0, 0, 5));
    EXPECT_TRUE(agrees(node));
    // The node's own scale does not move it, but its parent's scale does: the offset of 1 from the
    // parent becomes 3.
    node.transform().SetLocalScale(Vector3(2));
    mid.transform().SetLocalScale(Vector3(3));
    EXPECT_TRUE(agrees(node));
    other.transform().SetPosition(Vector3(7, 7, 7));
    EXPECT_TRUE(agrees(other));
    EXPECT_TRUE(agrees(node));
    // With false the local position is kept and the place in the world changes: (1, 0, 0) under a
    // parent at (7, 7, 7) lands at (8, 7, 7). The memo must now follow the new chain, which the
    // next move of the new parent checks.
    node.transform().SetParent(&other.transform(), false);
    EXPECT_TRUE(agrees(node));
    other.transform().SetPosition(Vector3(-1, 2, 3));
    EXPECT_TRUE(agrees(node));
}

// ---- routines ----------------------------------------------------------------------------

struct Sequencer : Component {
    std::vector<std::string> log;
    Routine Waits() {
        log.push_back("begin");
        co_await NextFrame{};
        log.push_back("frame");
        co_await WaitForSeconds{0.5f};
        log.push_back("scaled");
        co_await WaitForSecondsRealtime{0.1f};
        log.push_back("unscaled");
        co_await WaitForFixedUpdate{};
        log.push_back("fixed");
        co_await Child();
        log.push_back("after child");
    }
    Routine Child() {
        log.push_back("child");
        co_await NextFrame{};
        log.push_back("child done");
    }
};

TEST_F(WorldTest, RoutinesResumeOnTheirClocks) {
    GameObject& o = world.CreateGameObject("Seq");
    auto& s = o.AddComponent<Sequencer>();
    // The body runs up to its first wait inside this call, so "begin" is logged before any frame.
    s.StartCoroutine(s.Waits());
    EXPECT_EQ(s.log, (std::vector<std::string>{"begin"}));
    world.Frame(0.1);
    EXPECT_EQ(s.log.back(), "frame");
    world.Frame(0.3);
    EXPECT_EQ(s.log.back(), "frame"); // 0.3 of 0.5 s
    // 0.3 + 0.3 = 0.6 s passes the 0.5 s wait. A single frame of 0.5 s would not do, since long
    // frames are cut to a third of a second.
    world.Frame(0.3);
    EXPECT_EQ(s.log.back(), "scaled");
    Time::SetTimeScale(0.0f); // paused: real-time waits still run, fixed steps do not
    world.Frame(0.2);
    EXPECT_EQ(s.log.back(), "unscaled");
    world.Frame(0.2);
    EXPECT_EQ(s.log.back(), "unscaled");
    Time::SetTimeScale(1.0f);
    // One fixed step ends the wait; the routine then logs "fixed" and enters the child in the same
    // go, so "child" is already the last entry.
    world.Frame(0.02);
    EXPECT_EQ(s.log.back(), "child");
    // Two frames are needed: the child finishes in the first, and the parent goes on in the
    // second.
    world.Frame(0.02);
    world.Frame(0.02);
    EXPECT_EQ(s.log.back(), "after child");
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(WorldTest, DeactivatingOrStoppingEndsRoutines) {
    GameObject& o = world.CreateGameObject("Seq");
    auto& s = o.AddComponent<Sequencer>();
    s.StartCoroutine(s.Waits());
    o.SetActive(false);
    world.Frame(0.1);
    EXPECT_EQ(s.log, (std::vector<std::string>{"begin"}));
    EXPECT_EQ(world.routineCount(), 0u);

    // Switching the object back on does not revive the ended routine; a new one has to be started.
    o.SetActive(true);
    RoutineId id = s.StartCoroutine(s.Waits());
    s.StopCoroutine(id);
    world.Frame(0.1);
    // The log now holds "begin" twice. Had the stopped routine gone on, "frame" would be last.
    EXPECT_EQ(s.log.back(), "begin");
    EXPECT_EQ(s.StartCoroutine(s.Waits()) != 0, true);
    world.Destroy(&o);
    world.Frame(0.1);
    // The frame has destroyed the component, so only the world's count is read from here on.
    EXPECT_EQ(world.routineCount(), 0u);
}

// The passes read each routine's wait from a copy kept beside the routine list: the copies
// must move with the list as routines before them end, follow a child handing back to its
// parent, and not outlive an owner that goes without stopping what it started.
struct Relay : Component {
    std::vector<std::string>* log = nullptr;
    bool lateOnDestroy = false;
    Routine Brief() {
        log->push_back("brief");
        co_await NextFrame{};
        log->push_back("brief ends");
    }
    // The name is taken by value so that it lives in the routine's own frame; a reference to the
    // caller's temporary would dangle after the first wait.
    Routine Timed(float seconds, std::string name) {
        co_await WaitForSeconds{seconds};
        log->push_back(name);
        co_await NextFrame{};
        log->push_back(name + " again");
    }
    Routine Parent() {
        co_await Brief();
        log->push_back("parent");
    }
    // Static, with the log passed in, so it touches nothing of the component, which is already
    // going when OnDestroy starts it.
    static Routine Late(std::vector<std::string>* log) {
        co_await NextFrame{};
        log->push_back("late");
    }
    void OnDestroy() override {
        if (lateOnDestroy) StartCoroutine(Late(log));
    }
};

TEST_F(WorldTest, RoutineWaitsSurviveOthersEndingChildrenAndOwnersGoing) {
    std::vector<std::string> log;
    auto& r = world.CreateGameObject("Relay").AddComponent<Relay>();
    r.log = &log;
    r.StartCoroutine(r.Brief());
    r.StartCoroutine(r.Timed(0.05f, "slow"));
    r.StartCoroutine(r.Parent());
    r.StartCoroutine(r.Timed(0.01f, "quick"));
    EXPECT_EQ(log, (std::vector<std::string>{"brief", "brief"}));
    // Within a frame the routines run in the order they were started. The 0.01 s wait ends at 0.02
    // s and the 0.05 s wait at 0.06 s, in the third frame. The parent resumes one frame after its
    // child ends, which is why "parent" stands in the second row.
    const std::vector<std::vector<std::string>> frames = {
        {"brief ends", "brief ends", "quick"}, // 0.02 s; the brief ones end and the list closes up
        {"parent", "quick again"},             // 0.04 s
        {"slow"},                              // 0.06 s
        {"slow again"},
    };
    for (const auto& expected : frames) {
        log.clear();
        world.Frame(0.02);
        EXPECT_EQ(log, expected);
    }
    EXPECT_EQ(world.routineCount(), 0u);

    GameObject& doomed = world.CreateGameObject("Doomed");
    auto& d = doomed.AddComponent<Relay>();
    d.log = &log;
    d.lateOnDestroy = true;
    world.Destroy(&doomed);
    log.clear();
    world.Frame(0.02); // the routine its going started waits for a frame that finds it ownerless
    EXPECT_EQ(world.routineCount(), 1u);
    world.Frame(0.02);
    world.Frame(0.02);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(world.routineCount(), 0u);
}

} // namespace

// A dozing component woken during a pass gets its call there only if the pass has not reached
// it yet: never twice in one pass, never a frame late.
TEST_F(WorldTest, ADozerWokenDuringAPassIsCalledThereOnlyIfThePassHasNotReachedIt) {
    struct Sleeper : Component {
        std::string label;
        bool awake = false;
        void Update() override {
            calls.push_back(label + ".Update");
            if (!awake) Doze();
        }
    };
    struct Waker : Component {
        // Emptied after use, so the sleepers are woken in one pass only. The flag set along with
        // each call keeps them from dozing off again at once.
        std::vector<Sleeper*> wake;
        void Update() override {
            calls.push_back("w.Update");
            for (Sleeper* s : wake) {
                s->awake = true;
                s->Wake();
            }
            wake.clear();
        }
    };
    auto sleeper = [&](const char* label) -> Sleeper& {
        auto& s = static_cast<Sleeper&>(world.CreateGameObject(label).AddComponent(std::make_unique<Sleeper>()));
        s.label = label;
        return s;
    };
    Sleeper& before = sleeper("before");
    auto& waker = static_cast<Waker&>(world.CreateGameObject("W").AddComponent(std::make_unique<Waker>()));
    Sleeper& after = sleeper("after");
    world.Frame(0.02); // both doze from their first call on
    calls.clear();
    world.Frame(0.02);
    EXPECT_EQ(UpdateCalls(), (std::vector<std::string>{"w.Update"}));

    // Creation order is before, W, after. When W runs, the pass has gone past the first sleeper
    // but not the last, so only "after" is called in this frame; "before" follows in the next one.
    // The order within this list makes no difference.
    waker.wake = {&after, &before};
    calls.clear();
    world.Frame(0.02);
    EXPECT_EQ(UpdateCalls(), (std::vector<std::string>{"w.Update", "after.Update"}));
    calls.clear();
    world.Frame(0.02);
    EXPECT_EQ(UpdateCalls(), (std::vector<std::string>{"before.Update", "w.Update", "after.Update"}));
}
