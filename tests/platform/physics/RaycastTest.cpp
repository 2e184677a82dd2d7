#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsScene.h"
#include "platform/core/Log.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Terrain.h"
#include "platform/physics/TerrainCollider.h"

using namespace engine;

namespace {

using RaycastTest = PhysicsScene;

TEST_F(RaycastTest, NearestHitOnEachShapeWithPointNormalAndDistance) {
    Box("Box", {0, 0, 10}, {2, 2, 2});
    GameObject& sphere = world.CreateGameObject("Sphere");
    sphere.transform().SetPosition(Vector3(5, 0, 10));
    sphere.AddComponent<SphereCollider>().radius = 1.5f;
    GameObject& capsule = world.CreateGameObject("Capsule");
    capsule.transform().SetPosition(Vector3(10, 0, 10));
    capsule.AddComponent<CapsuleCollider>();
    GameObject& mesh = world.CreateGameObject("Mesh");
    mesh.transform().SetPosition(Vector3(15, 0, 10));
    mesh.AddComponent<MeshCollider>().SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3});
    struct Case {
        const char* name;
        float x;
        float distance;
    };
    for (const Case& c : {Case{"Box", 0, 9}, Case{"Sphere", 5, 8.5f}, Case{"Capsule", 10, 9.5f}, Case{"Mesh", 15, 10}}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Vector3(c.x, 0, 0), Vec::forward, hit)) << c.name;
        EXPECT_EQ(hit.collider->gameObject().name, c.name);
        EXPECT_NEAR(hit.distance, c.distance, 0.06f) << c.name;
        EXPECT_NEAR(hit.point.z, c.distance, 0.06f) << c.name;
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f) << c.name;
        EXPECT_EQ(hit.rigidbody(), nullptr);
    }
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vec::forward, hit, 8.9f)); // short of the box
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vec::zero, hit));
    ASSERT_TRUE(Physics::Raycast(Vector3(15, 0.5f, 0), Vec::forward, hit));
    EXPECT_EQ(hit.triangleIndex, 1);
}

TEST_F(RaycastTest, AllHitsNearestFirstFilteredByLayerAndTrigger) {
    Layers::SetLayerName(8, "Scenery");
    Box("Near", {0, 0, 5}, {1, 1, 1});
    GameObject& far = Box("Far", {0, 0, 15}, {1, 1, 1});
    far.layer = 8;
    GameObject& zone = Box("Zone", {0, 0, 10}, {1, 1, 1});
    zone.GetComponent<BoxCollider>()->isTrigger = true;

    std::vector<RaycastHit> hits = Physics::RaycastAll(Vector3(0), Vec::forward);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider->gameObject().name, "Near");
    EXPECT_EQ(hits[1].collider->gameObject().name, "Zone");
    EXPECT_EQ(hits[2].collider->gameObject().name, "Far");

    EXPECT_EQ(Physics::RaycastAll(Vector3(0), Vec::forward, 100, 1u << 8).size(), 1u);
    physics().queriesHitTriggers = false;
    EXPECT_EQ(Physics::RaycastAll(Vector3(0), Vec::forward).size(), 2u);
    EXPECT_EQ(Physics::RaycastAll(Vector3(0), Vec::forward, 100, Layers::AllLayers, QueryTriggerInteraction::Collide).size(), 3u);
    physics().queriesHitTriggers = true;
    EXPECT_EQ(Physics::RaycastAll(Vector3(0), Vec::forward, 100, Layers::AllLayers, QueryTriggerInteraction::Ignore).size(), 2u);
}

TEST_F(RaycastTest, HitsOnABodyNameTheColliderThatWasHitAndSeeMovesAfterTheStep) {
    GameObject& car = world.CreateGameObject("Car");
    Rigidbody& rb = car.AddComponent<Rigidbody>();
    rb.useGravity = false;
    for (float x : {-2.0f, 2.0f}) {
        GameObject& part = world.CreateGameObject(x < 0 ? "Left" : "Right", &car.transform());
        part.transform().SetLocalPosition(Vector3(x, 0, 0));
        part.AddComponent<BoxCollider>();
    }
    car.transform().Find("Right")->gameObject().layer = Layers::IgnoreCollision;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(2, 10, 0), Vec::down, hit)); // seen before any step
    EXPECT_EQ(hit.collider->gameObject().name, "Right");
    EXPECT_EQ(hit.rigidbody(), &rb);
    ASSERT_TRUE(Physics::Raycast(Vector3(-2, 10, 0), Vec::down, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Left");
    EXPECT_FALSE(Physics::Raycast(Vector3(-2, 10, 0), Vec::down, hit, 100, ~(1u << Layers::Default)));

    rb.SetVelocity(Vector3(0, 0, 50));
    Steps(1);
    EXPECT_FALSE(Physics::Raycast(Vector3(-2, 10, 0), Vec::down, hit));
    EXPECT_TRUE(Physics::Raycast(Vector3(-2, 10, 1), Vec::down, hit));
}

TEST_F(RaycastTest, BodyRaysPassOverSceneryTriggersAndTheCaster) {
    GameObject& self = Box("Self", {0, 0, 0}, {1, 1, 1}, true);
    Box("Wall", {0, 0, 5}, {4, 4, 1});
    Box("Zone", {0, 0, 7}, {4, 4, 1}, true).GetComponent<BoxCollider>()->isTrigger = true;
    GameObject& other = Box("Other", {0, 0, 10}, {1, 1, 1}, true);
    RaycastHit hit;
    ASSERT_TRUE(physics().RaycastBody(Vector3(0), Vec::forward, hit, 20, self.GetComponent<Rigidbody>()));
    EXPECT_EQ(hit.rigidbody(), other.GetComponent<Rigidbody>());
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_FALSE(physics().RaycastBody(Vector3(0), Vec::forward, hit, 9, self.GetComponent<Rigidbody>()));
}

TEST_F(RaycastTest, VeryLargeGroundIsNeverMissed) {
    Box("Land", {0, -0.5f, 0}, {20000, 1, 20000});
    int misses = 0;
    for (int i = 0; i < 500; ++i) {
        const Vector3 from(static_cast<float>(i) * 13.7f - 3000, 0.4f, static_cast<float>(i) * 7.3f - 1800);
        RaycastHit hit;
        if (!Physics::Raycast(from, Vec::down, hit, 0.5f)) ++misses;
        else EXPECT_NEAR(hit.distance, 0.4f, 1e-3f);
    }
    EXPECT_EQ(misses, 0);
}

TEST_F(RaycastTest, BrokenMeshIsReportedOnceAndLeftOut) {
    LogCapture log;
    GameObject& o = world.CreateGameObject("Broken");
    o.AddComponent<MeshCollider>().SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 7});
    Steps(3);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_FALSE(Physics::Raycast(Vector3(0.2f, 1, 0.1f), Vec::down));
}

// A field of parked cars in rows of ten, 6 m apart side by side and 12 m row from row, one
// step taken so that the physics has them.
std::vector<Rigidbody*> ParkedField(World& world, int count) {
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < count; ++i) {
        GameObject& o = world.CreateGameObject("Car");
        o.transform().SetPosition(Vector3(6.f * static_cast<float>(i % 10), 0.5f, 12.f * static_cast<float>(i / 10)));
        o.AddComponent<BoxCollider>().size = Vector3(1.8f, 1, 4);
        bodies.push_back(&o.AddComponent<Rigidbody>());
        bodies.back()->isKinematic = true;
    }
    world.Frame(world.time().fixedDeltaTime);
    return bodies;
}

// A look for cars nearby finds the same few in a field of five or of fifty, where the grid of
// moving boxes takes over from testing each; so do rays.
TEST_F(RaycastTest, MovingNearFindsTheBodiesInReachWhateverTheFieldSize) {
    for (const int field : {5, 50}) {
        World fresh;
        const std::vector<Rigidbody*> bodies = ParkedField(fresh, field);
        MovingNearby near;
        // From the second car, 7 m each way: its neighbours in the row and none of the next row.
        ASSERT_TRUE(PhysicsWorld::Of(fresh).MovingNear(Vector3(6, 0.5f, 0), 7, bodies[1], near)) << field;
        EXPECT_EQ(near.objects.size(), 2u) << field;
        EXPECT_FALSE(PhysicsWorld::Of(fresh).MovingNear(Vector3(500, 0.5f, 500), 7, nullptr, near)) << field;
        // Rays meet the same bodies whether they test each or walk the grid: along the first row
        // the second car, down onto the last car, and between the rows nothing.
        RaycastHit hit;
        auto ray = [&](Vector3 from, Vector3 dir, float length) {
            return PhysicsWorld::Of(fresh).Raycast(from, dir, hit, length, Layers::AllLayers, QueryTriggerInteraction::UseGlobal);
        };
        ASSERT_TRUE(ray(Vector3(-5, 0.5f, 0), Vec::right, 100)) << field;
        EXPECT_EQ(hit.rigidbody(), bodies[0]) << field;
        ASSERT_TRUE(PhysicsWorld::Of(fresh).RaycastBody(Vector3(-5, 0.5f, 0), Vec::right, hit, 100, bodies[0])) << field;
        EXPECT_EQ(hit.rigidbody(), bodies[1]) << field;
        EXPECT_NEAR(hit.distance, 10.1f, 1e-3f) << field;
        const Vector3 last = bodies.back()->transform().position();
        ASSERT_TRUE(ray(last + Vector3(0, 5, 0), Vec::down, 10)) << field;
        EXPECT_EQ(hit.rigidbody(), bodies.back()) << field;
        EXPECT_FALSE(ray(Vector3(-5, 0.5f, 6), Vec::right, 100)) << field;
    }
}

// The moving grid is built again only when a body leaves the room it was given: a small move
// within it and a jump far beyond it must both be seen where the body stands now, also by
// gatherings that carry what the one before found.
TEST_F(RaycastTest, RaysAndGatheringsAmongManyBodiesSeeEachMoveSmallOrFar) {
    World fresh;
    const std::vector<Rigidbody*> bodies = ParkedField(fresh, 50);
    Rigidbody& mover = *bodies[12];
    MovingNearby carried;
    RaycastHit hit;
    auto down = [&](Vector3 at) {
        return PhysicsWorld::Of(fresh).Raycast(at + Vector3(0, 5, 0), Vec::down, hit, 10, Layers::AllLayers,
                                               QueryTriggerInteraction::UseGlobal) &&
               hit.rigidbody() == &mover;
    };
    for (const Vector3 move : {Vector3(0.2f, 0, 0), Vector3(0, 0, 45), Vector3(-0.2f, 0, 0), Vector3(0, 0, -45)}) {
        const Vector3 was = mover.transform().position(), now = was + move;
        mover.transform().SetPosition(now);
        fresh.Frame(fresh.time().fixedDeltaTime);
        // Just inside the box's new side and where it stood just outside it.
        const Vector3 side(move.x > 0 ? 0.85f : (move.x < 0 ? -0.85f : 0), 0, move.z != 0 ? 1.9f : 0);
        EXPECT_TRUE(down(now + side)) << move.x << " " << move.z;
        EXPECT_FALSE(down(was - side)) << move.x << " " << move.z;
        auto gathers = [&](MovingNearby& near) {
            ASSERT_TRUE(PhysicsWorld::Of(fresh).MovingNear(now + side, 0.01f, nullptr, near));
            EXPECT_EQ(near.objects.size(), 1u);
            EXPECT_FALSE(PhysicsWorld::Of(fresh).MovingNear(was - side, 0.01f, nullptr, near));
        };
        MovingNearby near;
        gathers(near);
        gathers(carried);
    }
    // A jump into a gap between the rows that was just looked at and found empty.
    const Vector3 gap(3, 0.5f, 6);
    EXPECT_FALSE(PhysicsWorld::Of(fresh).MovingNear(gap, 0.5f, nullptr, carried));
    mover.transform().SetPosition(gap);
    fresh.Frame(fresh.time().fixedDeltaTime);
    ASSERT_TRUE(PhysicsWorld::Of(fresh).MovingNear(gap, 0.5f, nullptr, carried));
    EXPECT_EQ(carried.objects.size(), 1u);
}

// Track meshes come and go with their scenes; rays must meet the surfaces that stand now, even
// where a new mesh takes the place and memory of an old one.
TEST_F(RaycastTest, RaysMeetTheMeshesThatStandNow) {
    GameObject* current = nullptr;
    for (const float height : {0.0f, 1.0f, 2.5f, -0.5f}) {
        if (current) world.Destroy(current);
        Steps(1);
        current = &world.CreateGameObject("Floor");
        current->AddComponent<MeshCollider>().SetMesh(
            {{-50, height, -50}, {50, height, -50}, {-50, height, 50}, {50, height, 50}}, {0, 2, 1, 1, 2, 3});
        Steps(1);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Vector3(3, 10, 4), Vec::down, hit, 20)) << "floor at " << height;
        EXPECT_FLOAT_EQ(hit.point.y, height);
    }
}

// What a ray's filter lets it hit of the shared track meshes is kept between rays: rays of
// other layers in the same step get their own answer, and a mesh that changed layer is judged
// on its new one from the next step.
TEST_F(RaycastTest, AMeshThatChangesLayerIsJudgedOnItsNewLayer) {
    GameObject& floor = world.CreateGameObject("Floor");
    floor.AddComponent<MeshCollider>().SetMesh({{-50, 0, -50}, {50, 0, -50}, {-50, 0, 50}, {50, 0, 50}}, {0, 2, 1, 1, 2, 3});
    Steps(1);
    const std::uint32_t first = 1u << 0, second = 1u << 9;
    RaycastHit hit;
    for (int round = 0; round < 2; ++round) {
        floor.layer = 0;
        Steps(1);
        EXPECT_TRUE(Physics::Raycast(Vector3(3, 10, 4), Vec::down, hit, 20, first));
        EXPECT_FALSE(Physics::Raycast(Vector3(3, 10, 4), Vec::down, hit, 20, second));
        floor.layer = 9;
        Steps(1);
        EXPECT_FALSE(Physics::Raycast(Vector3(3, 10, 4), Vec::down, hit, 20, first));
        EXPECT_TRUE(Physics::Raycast(Vector3(3, 10, 4), Vec::down, hit, 20, second));
    }
}

// Still colliders are looked at again only when a transform they hang from changes: the move of
// a far ancestor counts, and so does one of an ancestor they were moved under after settling.
TEST_F(RaycastTest, AStillColliderFollowsEveryTransformItHangsFrom) {
    GameObject& track = world.CreateGameObject("Track");
    GameObject& section = world.CreateGameObject("Section", &track.transform());
    GameObject& post = Box("Post", {0, 0, 0}, {1, 1, 1});
    post.transform().SetParent(&section.transform());
    GameObject& crane = world.CreateGameObject("Crane");
    crane.transform().SetPosition(Vector3(0, 0, 50));
    Box("Wall", {0, 0, -30}, {1, 1, 1}); // a still collider elsewhere, never moved
    auto postAt = [&](Vector3 x) {
        RaycastHit hit;
        return Physics::Raycast(x + Vector3(0, 10, 0), Vec::down, hit, 20) && hit.collider->gameObject().name == "Post";
    };
    Steps(5);
    ASSERT_TRUE(postAt(Vector3(0, 0, 0)));

    track.transform().SetPosition(Vector3(10, 0, 0));
    Steps(1);
    EXPECT_TRUE(postAt(Vector3(10, 0, 0)));
    EXPECT_FALSE(postAt(Vector3(0, 0, 0)));

    section.transform().SetParent(&crane.transform()); // the post keeps its place
    Steps(2);
    EXPECT_TRUE(postAt(Vector3(10, 0, 0)));
    crane.transform().SetPosition(Vector3(0, 0, 60)); // only the new ancestor moves
    Steps(1);
    EXPECT_TRUE(postAt(Vector3(10, 0, 10)));
    EXPECT_FALSE(postAt(Vector3(10, 0, 0)));

    crane.transform().SetLocalScale(Vector3(2, 2, 2)); // the post doubles in size and distance
    Steps(1);
    EXPECT_TRUE(postAt(Vector3(20.7f, 0, -40)));
}

TEST_F(RaycastTest, SceneReplacementRestoresTheTriggerSetting) {
    physics().queriesHitTriggers = false;
    world.ReplaceScene("Next", {});
    EXPECT_TRUE(physics().queriesHitTriggers);
}

// A terrain with a bump in the middle cell and three texture layers.
std::shared_ptr<TerrainData> BumpyTerrain() {
    auto data = std::make_shared<TerrainData>();
    data->size = Vector3(30, 10, 30);
    std::vector<float> h(16, 0.0f);
    h[1 * 4 + 1] = 0.3f; // sample (1,1) raised 3 m
    h[2 * 4 + 2] = 0.1f;
    EXPECT_TRUE(data->SetHeights(4, 4, h));
    std::vector<float> weights(2 * 2 * 3, 0.0f);
    auto set = [&](int row, int col, std::array<float, 3> w) {
        for (int l = 0; l < 3; ++l) weights[(row * 2 + col) * 3 + l] = w[l];
    };
    set(0, 0, {1, 0, 0});
    set(0, 1, {0.2f, 0.5f, 0.5f});
    set(1, 0, {0, 0, 1});
    set(1, 1, {0.1f, 0.6f, 0.3f});
    EXPECT_TRUE(data->SetAlphamaps(2, 2, {"Asphalt", "Grass", "Sand"}, weights));
    return data;
}

TEST_F(RaycastTest, TerrainHeightsMatchTheColliderAndLayersAreReadPerCell) {
    GameObject& o = world.CreateGameObject("Terrain");
    o.transform().SetPosition(Vector3(-15, 1, -15));
    Terrain& terrain = o.AddComponent<Terrain>();
    terrain.terrainData = BumpyTerrain();
    o.AddComponent<TerrainCollider>();
    EXPECT_EQ(Terrain::activeTerrain(), &terrain);
    for (Vector3 p : {Vector3(-5, 0, -5), Vector3(-3, 0, -7), Vector3(-7, 0, -3), Vector3(2, 0, 1), Vector3(12, 0, 12)}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(p + Vector3(0, 20, 0), Vec::down, hit));
        EXPECT_NEAR(hit.point.y, terrain.SampleHeight(p), 1e-3f) << p.x << "," << p.z;
        EXPECT_NE(dynamic_cast<TerrainCollider*>(hit.collider.get()), nullptr);
    }
    EXPECT_EQ(terrain.DominantLayer(Vector3(-10, 0, -10)), 0);
    EXPECT_EQ(terrain.DominantLayer(Vector3(5, 0, -10)), 1); // (0.2, 0.5, 0.5): the first of equals
    EXPECT_EQ(terrain.DominantLayer(Vector3(-10, 0, 5)), 2);
    EXPECT_EQ(terrain.DominantLayer(Vector3(100, 0, 100)), 1); // off the terrain: the nearest cell
}

TEST_F(RaycastTest, TerrainDataRefusesBadGrids) {
    LogCapture log;
    TerrainData d;
    EXPECT_FALSE(d.SetHeights(1, 4, std::vector<float>(4)));
    EXPECT_FALSE(d.SetHeights(2, 2, {0, 0, NAN, 0}));
    EXPECT_FALSE(d.SetAlphamaps(2, 2, {"A"}, std::vector<float>(3)));
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_EQ(d.GetAlphamap(5, 5, 0), 0.0f);
}

} // namespace

// The look-out cast gives the full cast's hit whenever that hit is on something moving, or on
// still scenery in front of something moving; it reports nothing only where no moving thing
// lies along the ray. Rays are fanned through a yard of walls, trigger zones and bodies.
TEST_F(RaycastTest, LookOutRaysAgreeWithFullRaysWhereverSomethingMoves) {
    Ground();
    for (int i = 0; i < 6; ++i) {
        Box("Wall", {-15.f + 6 * i, 1, 8.f + (i % 3)}, {2, 2, 0.5f});
        Box("Zone", {-12.f + 6 * i, 1, -6}, {3, 2, 3}).GetComponent<BoxCollider>()->isTrigger = true;
        Box("Car", {-14.f + 5.5f * i, 0.6f, 3.f + 9 * (i % 2)}, {1.8f, 1.2f, 4}, true);
    }
    Steps(1);
    int moving = 0, hidden = 0, open = 0;
    for (int k = 0; k < 720; ++k) {
        const float yaw = 0.5f * static_cast<float>(k) * Mathf::Deg2Rad;
        const Vector3 from(static_cast<float>(k % 7) - 3, 0.6f + 0.1f * static_cast<float>(k % 5), static_cast<float>(k % 3) - 1);
        const Vector3 dir(std::sin(yaw), -0.02f, std::cos(yaw));
        RaycastHit full, look, still;
        const bool hitFull = Physics::Raycast(from, dir, full, 25);
        ASSERT_EQ(Physics::RaycastMoving(from, dir, still, 25, true), hitFull);
        if (hitFull) {
            EXPECT_EQ(still.collider, full.collider);
        }
        if (!Physics::RaycastMoving(from, dir, look, 25, false)) {
            ++open;
            EXPECT_TRUE(!hitFull || !full.rigidbody()) << "ray " << k;
            continue;
        }
        ASSERT_TRUE(hitFull) << "ray " << k;
        EXPECT_EQ(look.collider, full.collider) << "ray " << k;
        EXPECT_EQ(look.distance, full.distance) << "ray " << k;
        EXPECT_EQ(look.point, full.point) << "ray " << k;
        EXPECT_EQ(look.normal, full.normal) << "ray " << k;
        ++(full.rigidbody() ? moving : hidden);
    }
    // The fan must have met all three cases for the comparison to mean anything.
    EXPECT_GT(moving, 50);
    EXPECT_GT(hidden, 20);
    EXPECT_GT(open, 50);
}

// A look-out ray that enters a car's box across an edge or a corner, where two or three faces
// are entered at once, takes the face the general cast takes, as do rays along a face.
TEST_F(RaycastTest, LookOutRaysThroughABoxEdgeOrCornerTakeTheFaceTheGeneralCastTakes) {
    Box("Car", {0, 0, 0}, {2, 2, 2}, true);
    Box("Van", {6, 0.5f, 0}, {2, 3, 4}, true);
    MovingNearby near;
    ASSERT_TRUE(Physics::MovingNear(Vector3(0, 0, 0), 30, nullptr, near));
    const struct {
        Vector3 from, direction;
    } rays[] = {
        {{-5, 0.3f, -5}, {1, 0, 1}},     // across the edge of two upright faces
        {{-5, -5, -5}, {1, 1, 1}},       // into the corner of three
        {{5, 5, -5}, {-1, -1, 1}},       // the same from the other side
        {{-5, 5, 0.2f}, {1, -1, 0}},     // across the top edge
        {{-5, 1, 0}, {1, 0, 0}},         // along the top face
        {{0.5f, 0.2f, -6}, {0, 0, 1}},   // straight at a face
        {{0, 0, 0}, {1, 0, 1}},          // from inside
        {{6 - 5, 0.5f - 5, -5}, {1, 1, 1}}, // into the van's corner
    };
    int hits = 0;
    for (std::size_t i = 0; i < std::size(rays); ++i) {
        RaycastHit look, full;
        const bool hitFull = Physics::Raycast(rays[i].from, rays[i].direction, full, 20);
        ASSERT_EQ(Physics::RaycastMoving(rays[i].from, rays[i].direction, look, 20, false, nullptr, &near), hitFull)
            << "ray " << i;
        if (!hitFull) continue;
        ++hits;
        EXPECT_EQ(look.collider, full.collider) << "ray " << i;
        EXPECT_EQ(look.distance, full.distance) << "ray " << i;
        EXPECT_EQ(look.point, full.point) << "ray " << i;
        EXPECT_EQ(look.normal, full.normal) << "ray " << i;
    }
    EXPECT_GE(hits, 6);
}

// Fans of look-out rays among the cars gathered near them (the rays' own box) give what casts
// among all cars give, and keep doing so as the cars move on between fans that share one
// gathering. The cars are turned bodies of a box and an offset sphere; walls and trigger zones
// stand among them.
TEST_F(RaycastTest, LookOutFansAmongTheCarsNearbyAgreeWithCastsAmongAllCars) {
    Ground();
    std::vector<Rigidbody*> cars;
    for (int i = 0; i < 8; ++i) {
        Box("Wall", {-15.f + 5 * i, 1, 9.f + (i % 3)}, {2, 2, 0.5f});
        Box("Zone", {-12.f + 5 * i, 1, -7}, {3, 2, 3}).GetComponent<BoxCollider>()->isTrigger = true;
        GameObject& car = Box("Car", {-14.f + 4.5f * i, 0.8f, 2.f + 7 * (i % 2)}, {1.8f, 1.2f, 4}, true);
        car.transform().SetRotation(Quat::Euler(0, 25.f * static_cast<float>(i), 3.f * static_cast<float>(i % 3)));
        GameObject& cabin = world.CreateGameObject("Cabin");
        cabin.transform().SetParent(&car.transform(), false);
        cabin.transform().SetLocalPosition(Vector3(0, 0.7f, -0.5f));
        cabin.AddComponent<SphereCollider>().radius = 0.8f;
        cars.push_back(car.GetComponent<Rigidbody>());
    }
    Steps(1);
    int fans = 0, hits = 0, gathered = 0;
    auto compare = [&](Vector3 from, const std::vector<Vector3>& directions, float length, const MovingNearby& near) {
        for (const Vector3& dir : directions) {
            RaycastHit among, all;
            const bool hitAll = Physics::RaycastMoving(from, dir, all, length, false, cars[0]);
            ASSERT_EQ(Physics::RaycastMoving(from, dir, among, length, false, cars[0], &near), hitAll);
            if (!hitAll) continue;
            ++hits;
            EXPECT_EQ(among.collider, all.collider);
            EXPECT_EQ(among.distance, all.distance);
            EXPECT_EQ(among.point, all.point);
            EXPECT_EQ(among.normal, all.normal);
        }
    };
    for (int step = 0; step < 40; ++step) {
        for (int k = 0; k < 12; ++k, ++fans) {
            const float heading = static_cast<float>(30 * k + 7 * step) * Mathf::Deg2Rad;
            const Vector3 from(static_cast<float>(k % 9) * 3 - 14, 0.7f, static_cast<float>(k % 4) * 3 - 2);
            const Vector3 ahead(std::sin(heading), -0.01f, std::cos(heading)), side(ahead.z, 0, -ahead.x);
            const std::vector<Vector3> fan{ahead, ahead + side * 0.5f, ahead - side * 0.5f, side, -side};
            Vector3 lo = from, hi = from;
            for (const Vector3& dir : fan) {
                const Vector3 end = from + Vec::Normalized(dir) * 12.f;
                lo = glm::min(lo, end);
                hi = glm::max(hi, end);
            }
            MovingNearby near;
            if (!Physics::MovingNear(lo, hi, cars[0], near)) continue;
            gathered += static_cast<int>(near.objects.size());
            compare(from, fan, 12, near);
        }
        // One gathering of every car serves fans before and after the cars moved.
        MovingNearby everyone;
        ASSERT_TRUE(Physics::MovingNear(Vector3(0, 0, 0), 100, cars[0], everyone));
        const std::vector<Vector3> across{Vec::right, Vec::left, Vec::forward};
        compare(Vector3(-20, 0.6f, 5), across, 40, everyone);
        cars[1 + step % 7]->AddForce(Vector3(3, 0, 1), ForceMode::VelocityChange);
        Steps(1);
        compare(Vector3(-20, 0.6f, 5), across, 40, everyone);
    }
    // Enough rays met the cars, and the gatherings left some out, for the comparison to mean
    // anything.
    EXPECT_GT(hits, 300);
    EXPECT_LT(gathered, fans * 7);
}

// A look-out's scenery, gathered once and kept while a driver's fans run on through a yard of
// track meshes (road, a kerb, a wall), trigger zones (one the fans start inside) and cars,
// answers what stands in front of a car as the walk of the whole still world does, and the whole
// ray of a look at a crawl as the walk of the whole world does: also after scenery is added and
// removed on the way.
TEST_F(RaycastTest, LookOutSceneryKeptOverManyFansAgreesWithTheWholeStillWorld) {
    std::vector<Vector3> points;
    std::vector<std::uint32_t> indices;
    auto quad = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
        const auto n = static_cast<std::uint32_t>(points.size());
        points.insert(points.end(), {a, b, c, d});
        indices.insert(indices.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
    };
    for (int x = -30; x < 30; x += 3)
        for (int z = -12; z < 12; z += 3) {
            const auto h = [](int u, int w) { return 0.02f * static_cast<float>((u * 7 + w * 3) % 5); };
            const float fx = static_cast<float>(x), fz = static_cast<float>(z);
            quad({fx, h(x, z), fz}, {fx, h(x, z + 3), fz + 3}, {fx + 3, h(x + 3, z + 3), fz + 3}, {fx + 3, h(x + 3, z), fz});
        }
    quad({-30, 0, 9}, {-30, 3, 9}, {30, 3, 9}, {30, 0, 9});                     // a wall along the road
    quad({-5, 0.1f, -3}, {-5, 0.8f, -3.5f}, {5, 0.8f, -3.5f}, {5, 0.1f, -3}); // a kerb across the way
    world.CreateGameObject("Track").AddComponent<MeshCollider>().SetMesh(points, indices);
    Box("Start zone", {-20, 1, 0}, {14, 4, 10}).GetComponent<BoxCollider>()->isTrigger = true;
    GameObject& gate = Box("Gate", {6, 1, 0}, {0.5f, 3, 8});
    gate.GetComponent<BoxCollider>()->isTrigger = true;
    std::vector<Rigidbody*> cars;
    for (int i = 0; i < 10; ++i) {
        GameObject& car = Box("Car", {-22.f + 5 * static_cast<float>(i), 0.7f, static_cast<float>(i % 5) * 3 - 6}, {1.8f, 1.2f, 4}, true);
        car.transform().SetRotation(Quat::Euler(0, 35.f * static_cast<float>(i), 0));
        cars.push_back(car.GetComponent<Rigidbody>());
    }
    // The fan runs on, but waits from step 80 to 100 while a crate is dropped just in front of
    // it (the scenery it keeps must take the crate in) and cleared again, a car parked ahead.
    auto pose = [](int step, Vector3& from, Vector3& ahead) {
        const float t = static_cast<float>(step < 80 ? step : step < 100 ? 80 : step - 20);
        const float heading = (90 + 25 * std::sin(0.07f * t)) * Mathf::Deg2Rad;
        from = Vector3(-24 + 0.2f * t, 0.6f, 2 * std::sin(0.03f * t));
        ahead = Vector3(std::sin(heading), 0, std::cos(heading));
    };
    Vector3 waitFrom, waitAhead;
    pose(80, waitFrom, waitAhead);
    Box("Parked car", waitFrom + waitAhead * 9.f + Vector3(0, 0.1f, 0), {1.8f, 1.2f, 4}, true).GetComponent<Rigidbody>()->isKinematic = true;
    // A field parked further on, big enough that the moving objects are walked on their grid.
    for (int i = 0; i < 30; ++i)
        Box("Far car", {100.f + 5 * static_cast<float>(i), 0.7f, 0}, {1.8f, 1.2f, 4}, true).GetComponent<Rigidbody>()->isKinematic = true;
    Steps(1);
    StillNearby scenery;
    int hidden = 0, moving = 0, gatherings = 0, fans = 0, crate = 0;
    GameObject* dropped = nullptr;
    Vector3 lastCover(NAN);
    for (int step = 0; step < 240; ++step, ++fans) {
        if (step == 85) dropped = &Box("Dropped crate", waitFrom + waitAhead * 0.9f + Vector3(0, 0.1f, 0), {0.5f, 1.4f, 0.5f});
        if (step == 92) world.Destroy(dropped);
        // A zone moved on ahead of the fans is met where it stands now, not passed over as one
        // their rays start inside.
        if (step == 150) {
            gate.transform().SetPosition(Vector3(9, 1, 0));
            gate.transform().SetRotation(Quat::Euler(0, 10, 0));
        }
        Vector3 from, ahead;
        pose(step, from, ahead);
        const Vector3 side(ahead.z, 0, -ahead.x);
        const std::vector<Vector3> fan{ahead, ahead + side * 0.6f, ahead - side * 0.6f, side, -side};
        Vector3 lo = from - glm::abs(side) * 1.5f, hi = from + glm::abs(side) * 1.5f;
        scenery.startLo = lo - Vector3(0.01f), scenery.startHi = hi + Vector3(0.01f);
        for (const Vector3& dir : fan) {
            const Vector3 end = from + Vec::Normalized(dir) * 14.f;
            lo = glm::min(lo, end);
            hi = glm::max(hi, end);
        }
        scenery.lo = lo - Vector3(0.05f), scenery.hi = hi + Vector3(0.05f);
        scenery.reach = 1, scenery.lead = ahead * 4.f;
        MovingNearby near;
        const bool carsNear = Physics::MovingNear(scenery.lo, scenery.hi, cars[0], near);
        for (int lane = -1; lane <= 1; ++lane)
            for (const Vector3& dir : fan) {
                const Vector3 start = from + side * (1.5f * static_cast<float>(lane));
                // A crawling look sees the walls too, cars near or not: as the whole world's walk.
                RaycastHit crawl, whole;
                const bool hitWhole = Physics::RaycastMoving(start, dir, whole, 14, true, cars[0]);
                ASSERT_EQ(Physics::RaycastMoving(start, dir, crawl, 14, true, cars[0], &near, &scenery), hitWhole)
                    << "step " << step;
                if (hitWhole) {
                    EXPECT_EQ(crawl.collider, whole.collider) << "step " << step;
                    EXPECT_EQ(crawl.distance, whole.distance) << "step " << step;
                    EXPECT_EQ(crawl.normal, whole.normal) << "step " << step;
                    EXPECT_EQ(crawl.point, whole.point) << "step " << step;
                }
                if (!carsNear) continue;
                RaycastHit kept, walked;
                const bool hitWalked = Physics::RaycastMoving(start, dir, walked, 14, false, cars[0], &near);
                ASSERT_EQ(Physics::RaycastMoving(start, dir, kept, 14, false, cars[0], &near, &scenery), hitWalked)
                    << "step " << step;
                if (scenery.coverLo != lastCover) ++gatherings, lastCover = scenery.coverLo;
                if (!hitWalked) continue;
                EXPECT_EQ(kept.collider, walked.collider) << "step " << step;
                EXPECT_EQ(kept.distance, walked.distance) << "step " << step;
                EXPECT_EQ(kept.normal, walked.normal) << "step " << step;
                ++(walked.rigidbody() ? moving : hidden);
                crate += walked.collider->gameObject().name == "Dropped crate";
            }
        cars[1 + step % 9]->AddForce(Vector3(0.5f, 0, 0.2f), ForceMode::VelocityChange);
        Steps(1);
    }
    // Scenery hid cars and cars were met, and the gatherings were kept over several fans, for
    // the comparison to mean anything.
    EXPECT_GT(hidden, 30);
    EXPECT_GT(moving, 100);
    EXPECT_GT(crate, 0);
    EXPECT_GT(gatherings, 3);
    EXPECT_LT(gatherings, fans / 3);
}
