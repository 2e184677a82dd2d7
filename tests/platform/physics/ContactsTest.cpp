// Trigger and collision callbacks: who hears them, when, and with what.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "PhysicsScene.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

using namespace engine;

namespace {

struct Listener : Component {
    std::vector<std::string> heard;
    std::vector<Collision> collisions;
    bool disableOtherOnEnter = false;
    void OnTriggerEnter(Collider& c) override {
        heard.push_back("TriggerEnter " + c.gameObject().name);
        if (disableOtherOnEnter) c.SetEnabled(false);
    }
    void OnTriggerStay(Collider& c) override { heard.push_back("TriggerStay " + c.gameObject().name); }
    void OnTriggerExit(Collider& c) override { heard.push_back("TriggerExit " + c.gameObject().name); }
    void OnCollisionEnter(const Collision& c) override {
        heard.push_back("CollisionEnter " + c.gameObject->name);
        collisions.push_back(c);
    }
    void OnCollisionExit(const Collision& c) override { heard.push_back("CollisionExit " + c.gameObject->name); }
};

// Classes that handle one callback in different ways; each must hear it.
struct HearsStay : Component {
    int stays = 0;
    void OnTriggerStay(Collider&) override { ++stays; }
};
struct InheritsStay : HearsStay {};
class HidesStay : public Component {
public:
    int stays = 0;

private:
    void OnTriggerStay(Collider&) override { ++stays; }
};
static_assert(Component::ContactCallbacksOf<HearsStay>() == Component::kTriggerStay);
static_assert(Component::ContactCallbacksOf<InheritsStay>() == Component::kTriggerStay);
static_assert(Component::ContactCallbacksOf<HidesStay>() == Component::kTriggerStay);
static_assert(Component::ContactCallbacksOf<Transform>() == 0);

int Count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

class ContactsTest : public PhysicsScene {
protected:
    // A 1 m cube thrown through a 2 m thick volume at 10 m/s, weightless.
    GameObject& Thrown(const std::string& name, float z) {
        GameObject& o = Box(name, {0, 0, z}, {1, 1, 1}, true);
        Rigidbody& rb = *o.GetComponent<Rigidbody>();
        rb.useGravity = false;
        rb.SetVelocity(Vector3(0, 0, 10));
        return o;
    }
    GameObject& Volume() {
        GameObject& v = Box("Volume", {0, 0, 5}, {4, 4, 2});
        v.GetComponent<BoxCollider>()->isTrigger = true;
        return v;
    }
};

TEST_F(ContactsTest, TriggerEnterStayEachStepExitReachBothSides) {
    Listener& volume = Volume().AddComponent<Listener>();
    GameObject& cube = Thrown("Cube", 0);
    Listener& mover = cube.AddComponent<Listener>();
    Steps(100);
    // Inside while the cube overlaps 2 m + 1 m of volume at 10 m/s: 0.3 s, 15 steps.
    EXPECT_EQ(Count(volume.heard, "TriggerEnter Cube"), 1);
    EXPECT_NEAR(Count(volume.heard, "TriggerStay Cube"), 14, 1);
    EXPECT_EQ(Count(volume.heard, "TriggerExit Cube"), 1);
    EXPECT_EQ(volume.heard.front(), "TriggerEnter Cube");
    EXPECT_EQ(volume.heard.back(), "TriggerExit Cube");
    EXPECT_EQ(Count(mover.heard, "TriggerEnter Volume"), 1);
    EXPECT_EQ(Count(mover.heard, "TriggerExit Volume"), 1);
}

// Delivery skips the objects and components that handle none of a contact's callbacks: every
// way of handling one, and of getting a component, must still be heard.
TEST_F(ContactsTest, EveryComponentThatHandlesACallbackHearsIt) {
    GameObject& volume = Volume();
    GameObject& cube = Thrown("Cube", 3);
    HearsStay& direct = volume.AddComponent<HearsStay>();
    InheritsStay& inherited = cube.AddComponent<InheritsStay>();
    HidesStay& hidden = cube.AddComponent<HidesStay>();
    // Made without its class being noted (as a plugin or a test might): heard all the same.
    auto* unnoted = static_cast<HearsStay*>(&cube.AddComponent(std::unique_ptr<Component>(new HearsStay)));
    // From the registry, as scene files make them.
    Registry::Get().Component<HearsStay>("Tests.HearsStay");
    auto* loaded = static_cast<HearsStay*>(&cube.AddComponent(Registry::Get().FindComponent("Tests.HearsStay")->create()));
    GameObject& quiet = Box("Quiet", {0, 0, 5}, {4, 4, 2});
    quiet.GetComponent<BoxCollider>()->isTrigger = true;
    Steps(8); // the cube is inside both volumes from the third step to about the seventeenth
    ASSERT_GT(direct.stays, 0);
    HearsStay& late = quiet.AddComponent<HearsStay>(); // on an object that had no listener
    Steps(4);
    EXPECT_EQ(late.stays, 4);
    for (int stays : {inherited.stays, hidden.stays, unnoted->stays, loaded->stays})
        EXPECT_EQ(stays, 2 * direct.stays) << "the cube hears both volumes";
}

TEST_F(ContactsTest, ColliderOnAChildReportsToItsBodysObjectToo) {
    Volume();
    GameObject& car = world.CreateGameObject("Car");
    Rigidbody& rb = car.AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.SetVelocity(Vector3(0, 0, 10));
    GameObject& body = world.CreateGameObject("Body", &car.transform());
    body.AddComponent<BoxCollider>();
    Listener& root = car.AddComponent<Listener>();
    Listener& child = body.AddComponent<Listener>();
    Steps(60);
    EXPECT_EQ(Count(root.heard, "TriggerEnter Volume"), 1);
    EXPECT_EQ(Count(child.heard, "TriggerEnter Volume"), 1);
}

TEST_F(ContactsTest, LayersThatDoNotCollidePassThroughAndFireNoTriggers) {
    Listener& volume = Volume().AddComponent<Listener>();
    GameObject& wall = Box("Wall", {0, 0, 12}, {4, 4, 1});
    GameObject& cube = Thrown("Cube", 0);
    cube.layer = Layers::IgnoreCollision;
    Steps(150);
    EXPECT_TRUE(volume.heard.empty());
    EXPECT_GT(cube.transform().position().z, 14.0f);
    (void)wall;
}

TEST_F(ContactsTest, CollisionReportsTheOtherPartyTheImpactSpeedAndContactNormals) {
    GameObject& wall = Box("Wall", {0, 0, 5}, {4, 4, 1});
    Listener& wallEars = wall.AddComponent<Listener>();
    GameObject& cube = Thrown("Cube", 0);
    Listener& cubeEars = cube.AddComponent<Listener>();
    Steps(60);
    ASSERT_EQ(cubeEars.collisions.size(), 1u);
    const Collision& hit = cubeEars.collisions.front();
    EXPECT_EQ(hit.gameObject.get(), &wall);
    EXPECT_EQ(hit.rigidbody.get(), nullptr);
    EXPECT_NEAR(hit.relativeVelocity.z, -10.0f, 0.5f); // the wall comes at the cube
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_NEAR(hit.contacts.front().normal.z, -1.0f, 0.05f); // away from the wall
    EXPECT_NEAR(hit.contacts.front().point.z, 4.5f, 0.1f);
    ASSERT_EQ(wallEars.collisions.size(), 1u);
    EXPECT_EQ(wallEars.collisions.front().rigidbody.get(), cube.GetComponent<Rigidbody>());
    EXPECT_NEAR(wallEars.collisions.front().relativeVelocity.z, 10.0f, 0.5f);
    EXPECT_NEAR(wallEars.collisions.front().contacts.front().normal.z, 1.0f, 0.05f);
    EXPECT_LT(cube.transform().position().z, 4.0f);

    // Pulled away, the contact ends.
    cube.GetComponent<Rigidbody>()->SetVelocity(Vector3(0, 0, -5));
    Steps(20);
    EXPECT_EQ(Count(cubeEars.heard, "CollisionExit Wall"), 1);
}

// Hears a cube's contacts with the wall, checking as they come that each contact runs
// enter, stays, exit, and that its points are its own.
struct Toucher : Component {
    Collider* own = nullptr;
    Collider* wall = nullptr;
    int enters = 0, stays = 0, exits = 0;
    bool touching = false;
    std::vector<std::string> faults;
    void Note(const char* phase, bool inTouch, const Collision& c) {
        if (touching != inTouch) faults.push_back(std::string(phase) + " out of turn after " + std::to_string(enters) + " enters");
        if (c.collider.get() != wall) faults.push_back(std::string(phase) + " about another collider");
        for (const ContactPoint& p : c.contacts)
            if (p.thisCollider.get() != own || p.otherCollider.get() != wall)
                faults.push_back(std::string(phase) + " with another contact's point");
    }
    void OnCollisionEnter(const Collision& c) override {
        Note("enter", false, c);
        if (c.contacts.empty()) faults.push_back("enter without points");
        touching = true;
        ++enters;
    }
    void OnCollisionStay(const Collision& c) override {
        Note("stay", true, c);
        ++stays;
    }
    void OnCollisionExit(const Collision& c) override {
        Note("exit", true, c);
        touching = false;
        ++exits;
    }
};

// Cubes that touch a wall, back off a few centimetres (their manifolds stay, empty) and touch
// again, out of step with each other: contacts end and begin in the same steps, their records
// are taken over by others, and a manifold comes back to a pair that has ended.
TEST_F(ContactsTest, ContactsThatEndAndBeginAgainAmongOthersAreEachHeardFromTheStart) {
    GameObject& wall = Box("Wall", {0, 0, 5}, {8, 4, 1});
    std::vector<Toucher*> cubes;
    std::vector<Rigidbody*> bodies;
    for (int k = 0; k < 4; ++k) {
        GameObject& cube = Box("Cube" + std::to_string(k), {-3.0f + 2.0f * k, 0, 3.9f - 0.03f * k}, {1, 1, 1}, true);
        Rigidbody& rb = *cube.GetComponent<Rigidbody>();
        rb.useGravity = false;
        bodies.push_back(&rb);
        Toucher& t = cube.AddComponent<Toucher>();
        t.own = cube.GetComponent<Collider>();
        t.wall = wall.GetComponent<Collider>();
        cubes.push_back(&t);
    }
    for (int step = 0; step < 240; ++step) {
        for (int k = 0; k < 4; ++k) {
            // Pulled back 4 cm over the last 4 steps of each period, pushed for the rest.
            const int period = 14 + 3 * k;
            const bool pushing = (step + 5 * k) % period < period - 4;
            bodies[static_cast<std::size_t>(k)]->SetVelocity(Vector3(0, 0, pushing ? 1.0f : -0.5f));
        }
        Steps(1);
    }
    for (const Toucher* t : cubes) {
        EXPECT_TRUE(t->faults.empty()) << t->gameObject().name << ": " << t->faults.front();
        EXPECT_GE(t->enters, 8) << t->gameObject().name;
        EXPECT_GE(t->exits, t->enters - 1) << t->gameObject().name;
        EXPECT_GT(t->stays, t->enters) << t->gameObject().name;
    }
}

struct LastStay : Component {
    std::vector<ContactPoint> points;
    int stays = 0;
    void OnCollisionStay(const Collision& c) override {
        points = c.contacts;
        ++stays;
    }
};

// A cube flat on the ground, then tipped onto one edge while it stays in touch: the contact
// lasts, and its points must be the edge's alone, none left over from the face.
TEST_F(ContactsTest, AContactThatKeepsFewerPointsReportsOnlyThoseItHasNow) {
    Ground();
    GameObject& cube = Box("Cube", {0, 0.495f, 0}, {1, 1, 1}, true);
    Rigidbody& rb = *cube.GetComponent<Rigidbody>();
    rb.useGravity = false;
    LastStay& ears = cube.AddComponent<LastStay>();
    Steps(3);
    ASSERT_GT(ears.stays, 0);
    EXPECT_EQ(ears.points.size(), 4u);
    // Tipped 20 degrees about z, its lowest edge (at x = -0.5 cos 20 + 0.5 sin 20) just in the ground.
    const float lowest = 0.5f * std::sin(0.349066f) + 0.5f * std::cos(0.349066f);
    const float edgeX = -0.5f * std::cos(0.349066f) + 0.5f * std::sin(0.349066f);
    for (int i = 0; i < 3; ++i) {
        rb.SetRotation(Quat::Euler(0, 0, 20));
        rb.SetPosition(Vector3(0, lowest - 0.005f, 0));
        rb.SetVelocity(Vector3(0));
        rb.SetAngularVelocity(Vector3(0));
        const int before = ears.stays;
        Steps(1);
        ASSERT_EQ(ears.stays, before + 1) << "the contact lasts";
    }
    ASSERT_FALSE(ears.points.empty());
    EXPECT_LE(ears.points.size(), 2u);
    for (const ContactPoint& p : ears.points) EXPECT_NEAR(p.point.x, edgeX, 0.05f);
}

TEST_F(ContactsTest, ColliderDisabledDuringACallbackLeavesWithoutAnExitAndReturnsAsNew) {
    Listener& volume = Volume().AddComponent<Listener>();
    volume.disableOtherOnEnter = true;
    GameObject& cube = Thrown("Cube", 4.5f);
    cube.GetComponent<Rigidbody>()->SetVelocity(Vector3(0));
    Steps(3);
    EXPECT_EQ(volume.heard, (std::vector<std::string>{"TriggerEnter Cube"}));
    volume.disableOtherOnEnter = false;
    cube.GetComponent<BoxCollider>()->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(volume.heard, (std::vector<std::string>{"TriggerEnter Cube", "TriggerEnter Cube"}));
}

TEST_F(ContactsTest, TriggersCarriedByBodiesSurviveBeingRemovedAndMovedBetweenBodies) {
    // A trigger on its own body's object, destroyed with it (a pickup that falls).
    GameObject& pickup = Box("Pickup", {0, 0, 20}, {1, 1, 1}, true);
    pickup.GetComponent<BoxCollider>()->isTrigger = true;
    Steps(2);
    Destroy(&pickup);
    Steps(2);
    // A trigger handed from one body to another (a sensor re-mounted).
    GameObject& first = Box("First", {0, 0, 0}, {1, 1, 1}, true);
    GameObject& second = Box("Second", {10, 0, 0}, {1, 1, 1}, true);
    for (GameObject* b : {&first, &second}) b->GetComponent<Rigidbody>()->useGravity = false;
    GameObject& sensor = world.CreateGameObject("Sensor", &first.transform());
    sensor.AddComponent<BoxCollider>().isTrigger = true;
    Listener& post = Box("Post", {0, 0, 5}, {1, 4, 1}).AddComponent<Listener>();
    Steps(2);
    sensor.transform().SetParent(&second.transform(), false);
    Steps(2);
    second.GetComponent<Rigidbody>()->SetPosition(Vector3(0, 0, 5)); // onto the post
    Steps(3);
    EXPECT_EQ(Count(post.heard, "TriggerEnter Sensor"), 1);
    EXPECT_EQ(sensor.GetComponent<Collider>()->attachedRigidbody(), second.GetComponent<Rigidbody>());
}

TEST_F(ContactsTest, AStaticVolumeMovedLongAfterItSettledFindsTheBodiesAtItsNewPlace) {
    // Statics stop having their boxes refreshed once settled; a move must still be seen.
    Listener& volume = Volume().AddComponent<Listener>();
    GameObject& cube = Box("Cube", {20, 0, 0}, {1, 1, 1}, true);
    cube.GetComponent<Rigidbody>()->useGravity = false;
    Steps(10);
    EXPECT_TRUE(volume.heard.empty());
    volume.transform().SetPosition(Vector3(20, 0, 0));
    Steps(3);
    EXPECT_EQ(Count(volume.heard, "TriggerEnter Cube"), 1);
    volume.transform().SetPosition(Vector3(-20, 0, 0));
    Steps(3);
    EXPECT_EQ(Count(volume.heard, "TriggerExit Cube"), 1);
}

TEST_F(ContactsTest, BouncinessAndFrictionCombineFromTheMaterials) {
    PhysicMaterial rubber;
    rubber.name = "Rubber";
    rubber.bounciness = 1;
    rubber.bounceCombine = PhysicMaterialCombine::Maximum;
    EXPECT_TRUE(PhysicMaterials::Define(rubber));
    EXPECT_EQ(PhysicMaterials::Find("Unknown").name, "Default");
    EXPECT_FLOAT_EQ(PhysicMaterial::CombineBounciness(PhysicMaterials::Find("Rubber"), PhysicMaterials::Default()), 1.0f);
    EXPECT_FLOAT_EQ(PhysicMaterial::CombineFriction(PhysicMaterials::Find("Rubber"), PhysicMaterials::Default()), 0.6f);

    Ground();
    GameObject& ball = world.CreateGameObject("Ball");
    ball.transform().SetPosition(Vector3(0, 5, 0));
    ball.AddComponent<SphereCollider>().material = "Rubber";
    ball.AddComponent<Rigidbody>();
    float peak = 0;
    bool landed = false;
    for (int i = 0; i < 200; ++i) {
        Steps(1);
        const float y = ball.transform().position().y;
        if (y < 0.6f) landed = true;
        if (landed) peak = std::max(peak, y);
    }
    EXPECT_GT(peak, 3.5f); // back up most of the way

    LogCapture log;
    PhysicMaterial bad;
    bad.name = "Bad";
    bad.bounciness = 3;
    EXPECT_TRUE(PhysicMaterials::Define(bad));
    EXPECT_EQ(PhysicMaterials::Find("Bad").bounciness, 1.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_FALSE(PhysicMaterials::Define(PhysicMaterial{""}));
}

// Writes its name into a shared log when it hears a stay; may add or destroy a component then.
struct Named : Component {
    std::vector<std::string>* log = nullptr;
    std::string name, adds;
    Component* destroys = nullptr;
    Named(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void OnTriggerStay(Collider&) override {
        log->push_back(name);
        if (!adds.empty()) gameObject().AddComponent<Named>(log, std::exchange(adds, ""));
        if (destroys) Destroy(std::exchange(destroys, nullptr));
    }
};

// An object keeps its handlers at hand for the physics: however many it has, and as they come
// and go (also from inside a callback), each step must reach exactly the components there, in
// their order.
TEST_F(ContactsTest, HandlersAreHeardInTheirOrderAsTheyComeAndGo) {
    Volume();
    GameObject& cube = Thrown("Cube", 5);
    cube.GetComponent<Rigidbody>()->SetVelocity(Vector3(0));
    std::vector<std::string> log;
    auto add = [&](const std::string& name) -> Named& { return cube.AddComponent<Named>(&log, name); };
    auto step = [&] {
        log.clear();
        Steps(1);
        return log;
    };
    using Heard = std::vector<std::string>;
    Named& a = add("a");
    cube.AddComponent<LastStay>(); // handles contacts, but no trigger stay
    Steps(2);
    EXPECT_EQ(step(), (Heard{"a"}));
    Destroy(&a); // gone once the frame is over
    EXPECT_EQ(step(), (Heard{"a"}));
    EXPECT_EQ(step(), (Heard{}));
    Named& b = add("b");
    b.adds = "c"; // heard from the next step on
    EXPECT_EQ(step(), (Heard{"b"}));
    EXPECT_EQ(step(), (Heard{"b", "c"}));
    Named& d = add("d");
    add("e"); // more than an object keeps at hand
    EXPECT_EQ(step(), (Heard{"b", "c", "d", "e"}));
    // Destroyed during the hand-out: still heard in it, gone from the next step on.
    b.destroys = &d;
    EXPECT_EQ(step(), (Heard{"b", "c", "d", "e"}));
    EXPECT_EQ(step(), (Heard{"b", "c", "e"}));
    Destroy(&b);
    EXPECT_EQ(step(), (Heard{"b", "c", "e"}));
    EXPECT_EQ(step(), (Heard{"c", "e"}));
    add("f");
    EXPECT_EQ(step(), (Heard{"c", "e", "f"}));
}

} // namespace
