// A wheel's ground probe must find what the general ray cast finds, to the last bit, wherever a
// wheel may stand: on a real circuit's road, kerbs, verges and barriers, on its land (a flat
// mesh or a height field), on a box and a ball beside the road, on another car, through a
// trigger, with layers left out, and on rays long enough to leave the grid cell they start in
// (a probe within one cell tests its triangles four at a time, the general cast one by one),
// and one body's probes in a row, which share the moving objects gathered near the first.
// The height field's clearance test, which lets any ray skip the field's exact walk, must
// never clear a ray that meets the land.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "platform/core/Layers.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/RayIndex.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/WheelProbe.h"
#include "support/DrivingFixture.h"
#include "tracks/TrackLayoutFile.h"
#include "tracks/TrackObjects.h"
#include "tracks/TrackSurfaces.h"

using namespace engine;

namespace {

constexpr int kCrate = 8; // a layer some probes leave out

bool Same(const RayResult& a, const RayResult& b) {
    return a.fraction == b.fraction && a.point == b.point && a.normal == b.normal &&
           a.triangleIndex == b.triangleIndex && a.collider == b.collider;
}

} // namespace

class WheelProbeTest : public ::testing::TestWithParam<const char*> {};

TEST_P(WheelProbeTest, FindsWhatTheGeneralCastFindsOnARealCircuit) {
    std::string error;
    const auto layout = Tolvex::Tracks::LoadTrackLayout(Tolvex::Tracks::TrackLayoutPath(TOLVEX_ASSETS_DIR, GetParam()), error);
    ASSERT_TRUE(layout) << error;
    const Tolvex::Tracks::TrackModel model = Tolvex::Tracks::BuildTrack(*layout);
    testsupport::DrivingFixture drive(0.01f);
    Tolvex::Tracks::DefineSurfaceMaterials();
    drive.world.Adopt(Tolvex::Tracks::MakeCircuitObjects(model));

    // Things beside the road at the first samples: a crate, a ball, a trigger zone and two cars
    // side by side (the probes of one meet the other).
    const auto& samples = model.centreline.samples();
    auto at = [&](std::size_t k, float lateral, float up) {
        const auto& s = samples[k % samples.size()];
        return s.position + s.right * lateral + Vector3(0, up, 0);
    };
    GameObject& crate = drive.world.CreateGameObject("Crate");
    crate.layer = kCrate;
    crate.transform().SetPosition(at(40, 3, 0.3f));
    crate.transform().SetRotation(Quat::Euler(0, 30, 0));
    crate.AddComponent<BoxCollider>().size = Vector3(2, 0.6f, 3);
    GameObject& ball = drive.world.CreateGameObject("Ball");
    ball.transform().SetPosition(at(60, -2, 0.4f));
    ball.AddComponent<SphereCollider>().radius = 0.8f;
    GameObject& zone = drive.world.CreateGameObject("Zone");
    zone.transform().SetPosition(at(80, 0, 1));
    auto& zoneBox = zone.AddComponent<BoxCollider>();
    zoneBox.size = Vector3(12, 2, 6);
    zoneBox.isTrigger = true;
    const CarSpec& stock = StockCar(StockCarKinds().front());
    CarController& left = drive.AddCar(stock, at(100, -1.2f, 0.1f), Quat::LookRotation(samples[100].tangent));
    CarController& right = drive.AddCar(stock, at(100, 1.2f, 0.1f), Quat::LookRotation(samples[100].tangent));
    drive.Step(2);

    PhysicsWorldImpl& physics = PhysicsWorld::Of(drive.world).impl();
    const BodyEntry* cars[2] = {physics.FindEntry(*left.GetComponent<Rigidbody>()),
                                physics.FindEntry(*right.GetComponent<Rigidbody>())};
    ASSERT_TRUE(cars[0] && cars[1]);
    const std::size_t spots[] = {40, 60, 80, 100};
    WheelProbe probes[2] = {{physics.dynamics, *cars[0]}, {physics.dynamics, *cars[1]}};

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0, 1);
    int hits = 0, onLand = 0, onTrack = 0, onCrate = 0, onBall = 0, onCar = 0;
    for (int i = 0; i < 8000; ++i) {
        // Half the rays anywhere across the circuit and its land, half over the things above.
        const bool nearThing = i % 2 == 0;
        const std::size_t k = nearThing ? spots[(i / 2) % 4] + static_cast<std::size_t>(unit(rng) * 2)
                                        : static_cast<std::size_t>(unit(rng) * static_cast<float>(samples.size()));
        const float lateral = nearThing ? unit(rng) * 5 - 2.5f : unit(rng) * 50 - 25;
        const btVector3 from = ToBt(at(k, lateral, nearThing ? 0.2f + 1.6f * unit(rng) : unit(rng) * 2.5f - 0.3f));
        const Vector3 tilt(unit(rng) - 0.5f, -2, unit(rng) - 0.5f);
        // Wheel-length rays, with a few long enough to cross grid cells.
        const float length = i % 50 == 0 ? 4 + 30 * unit(rng) : 0.2f + 1.2f * unit(rng);
        const btVector3 to = from + ToBt(Vec::Normalized(tilt) * length);
        const BodyEntry& self = *cars[i % 2];
        const std::uint32_t mask = i % 3 == 0 ? ~(1u << kCrate) & ~(1u << Layers::IgnoreCollision) : Layers::AllLayers;

        RayFilter filter;
        filter.hitTriggers = false;
        filter.ignoreBody = &self;
        filter.layerMask = mask;
        RayResult general, probe;
        const bool hitGeneral = CastRay(physics.dynamics, from, to, filter, general);
        ASSERT_EQ(probes[i % 2].Cast(from, to, mask, probe), hitGeneral) << "ray " << i;
        if (!hitGeneral) continue;
        ASSERT_TRUE(Same(probe, general)) << "ray " << i << " on " << general.collider->collider->gameObject().name;
        ASSERT_NE(general.collider->body, &self);
        ASSERT_FALSE(general.collider->trigger);
        ++hits;
        const GameObject& o = general.collider->collider->gameObject();
        if (o.name == Tolvex::Tracks::ObjectNames::kGround) ++onLand;
        else if (general.collider->rayGrid) ++onTrack;
        else if (&o == &crate) ++onCrate;
        else if (&o == &ball) ++onBall;
        else if (general.collider->body) ++onCar;
    }
    // Every kind of ground must have been met for the comparison to mean anything.
    EXPECT_GT(hits, 2000);
    EXPECT_GT(onLand, 300);
    EXPECT_GT(onTrack, 1000);
    EXPECT_GT(onCrate, 10);
    EXPECT_GT(onBall, 20);
    EXPECT_GT(onCar, 40);

    // One body's probes in a row share the moving objects gathered near the first: probes round
    // the left car with the right one parked away (probes reaching it must gather anew), again
    // with the same probe once the right car stands close beside the left one, and once more
    // among more moving bodies than the ray index scans one by one (it walks them on a grid).
    int besideHits = 0, crowdHits = 0;
    std::vector<const GameObject*> crowd;
    WheelProbe probe(physics.dynamics, *cars[0]);
    for (int round = 0; round < 3; ++round) {
        right.GetComponent<Rigidbody>()->SetPosition(round == 0 ? at(100, 8, 0.1f) : at(100, 0.7f, 0.1f));
        for (int c = 0; round == 2 && c < 40; ++c) {
            GameObject& box = drive.world.CreateGameObject("Crowd");
            // Half further along the road, half low on it in a row along the left car's far side,
            // close enough to be gathered with the right car near its body.
            const float k = static_cast<float>(c);
            box.transform().SetPosition(c % 2 == 0 ? at(110 + static_cast<std::size_t>(c), 6 - 0.3f * k, 0.3f)
                                                   : at(100, -2.3f, 0.15f) + samples[100].tangent * (0.2f * k - 2));
            box.AddComponent<BoxCollider>().size = Vector3(0.3f, 0.3f, 0.3f);
            box.AddComponent<Rigidbody>().isKinematic = true;
            crowd.push_back(&box);
        }
        drive.Step(1);
        const Vector3 centre = left.transform().position();
        for (int i = 0; i <= 600; ++i) {
            // (The last round's probes stay by the left car's sides, where the row of boxes is.)
            const float across = round < 2 ? unit(rng) * 11 - 1.5f : unit(rng) * 4.5f - 2.5f;
            const Vector3 offset = i == 600 ? Vector3(0, 0, 0) : samples[100].right * across + samples[100].tangent * (unit(rng) * 4 - 2);
            const btVector3 from = ToBt(centre + offset + Vector3(0, 0.2f + 1.4f * unit(rng), 0));
            const btVector3 to = from + ToBt(Vec::Normalized(Vector3(unit(rng) - 0.5f, -2, unit(rng) - 0.5f)) * (0.2f + 1.2f * unit(rng)));
            RayFilter filter;
            filter.hitTriggers = false;
            filter.ignoreBody = cars[0];
            RayResult general, probed;
            const bool hitGeneral = CastRay(physics.dynamics, from, to, filter, general);
            ASSERT_EQ(probe.Cast(from, to, Layers::AllLayers, probed), hitGeneral) << "round " << round << " ray " << i;
            if (!hitGeneral) continue;
            ASSERT_TRUE(Same(probed, general)) << "round " << round << " ray " << i;
            besideHits += general.collider->body == cars[1];
            if (general.collider->body)
                crowdHits += std::find(crowd.begin(), crowd.end(), &general.collider->collider->gameObject()) != crowd.end();
        }
    }
    EXPECT_GT(besideHits, 30);
    EXPECT_GT(crowdHits, 10);

    // Every ray may skip the exact walk of a height field where the clearance test finds it
    // passes above the land: drivers' sensor rays too, level and up to tens of metres long.
    // The test must never clear a ray the exact walk sees hit the field.
    auto* index = static_cast<RayIndex*>(physics.dynamics.getWorldUserInfo());
    ASSERT_NE(index, nullptr);
    const btCollisionObjectArray& objects = physics.dynamics.getCollisionObjectArray();
    int fields = 0, cleared = 0, landed = 0;
    for (int o = 0; o < objects.size(); ++o) {
        btCollisionObject& field = *objects[o];
        if (field.getCollisionShape()->getShapeType() != TERRAIN_SHAPE_PROXYTYPE) continue;
        ++fields;
        const btTransform* frame = index->FieldFrame(field);
        ASSERT_NE(frame, nullptr);
        const btTransform own = WheelProbe::FieldFrame(field);
        ASSERT_TRUE(frame->getOrigin() == own.getOrigin() && frame->getBasis() == own.getBasis());
        for (int i = 0; i < 6000; ++i) {
            const std::size_t k = static_cast<std::size_t>(unit(rng) * static_cast<float>(samples.size()));
            const bool sensor = i % 2 == 0;
            const btVector3 from = ToBt(at(k, unit(rng) * 60 - 30, sensor ? unit(rng) * 1.5f : unit(rng) * 2.5f - 0.3f));
            const float yaw = unit(rng) * 2 * Mathf::PI;
            const Vector3 dir = sensor ? Vector3(std::sin(yaw), 0.1f * unit(rng) - 0.05f, std::cos(yaw))
                                       : Vector3(unit(rng) - 0.5f, -2, unit(rng) - 0.5f);
            const float length = sensor ? 2 + 38 * unit(rng) : 0.2f + 1.2f * unit(rng);
            const btVector3 to = from + ToBt(Vec::Normalized(dir) * length);
            const float limit = i % 5 == 0 ? unit(rng) : 1.0f;
            RayFilter filter;
            filter.within = limit;
            RayResult exact;
            const bool hit = CastRayAt(field, from, to, filter, exact);
            if (WheelProbe::AboveTerrain(field, *frame, from, to, limit)) {
                ++cleared;
                ASSERT_FALSE(hit) << "ray " << i << " cleared but meets the land at " << exact.fraction;
            } else if (hit) {
                ++landed;
            }
        }
    }
    if (fields > 0) {
        EXPECT_GT(cleared, 3000);
        EXPECT_GT(landed, 300);
    }
}

// A circuit whose land is one flat mesh, and one on a height field.
INSTANTIATE_TEST_SUITE_P(Lands, WheelProbeTest, ::testing::Values("Environment-1", "Environment-3"));

// A body's wheels keep the moving objects that may come near them over the steps the moving
// grid keeps its layout, and each step test only those: step after step, among a crowd that
// shuffles about the car (some within their footprints, some leaving them), the probes of a
// fresh set must still find what the general cast finds.
TEST(WheelProbeKeptNeighbours, FindWhatTheGeneralCastFindsStepAfterStep) {
    testsupport::DrivingFixture drive(400);
    const CarSpec& stock = StockCar(StockCarKinds().front());
    CarController& car = drive.AddCar(stock, Vector3(0, 0.1f, 0));
    testsupport::LaunchAt(car, 30);
    std::vector<GameObject*> crowd;
    for (int c = 0; c < 40; ++c) {
        GameObject& box = drive.world.CreateGameObject("Crowd");
        const float angle = 0.157f * static_cast<float>(c), radius = 1.2f + 0.25f * static_cast<float>(c);
        box.transform().SetPosition(Vector3(radius * std::sin(angle), 0.3f, radius * std::cos(angle)));
        box.AddComponent<BoxCollider>().size = Vector3(0.6f, 0.6f, 0.6f);
        box.AddComponent<Rigidbody>().isKinematic = true;
        crowd.push_back(&box);
    }
    // And a few flying in fast, whose footprints reach far ahead of them.
    std::vector<GameObject*> flying;
    for (int c = 0; c < 6; ++c) {
        GameObject& box = drive.world.CreateGameObject("Crowd");
        const float angle = 1.05f * static_cast<float>(c), radius = 6 + static_cast<float>(c);
        box.transform().SetPosition(Vector3(radius * std::sin(angle), 0.5f, radius * std::cos(angle) + 3));
        box.AddComponent<BoxCollider>().size = Vector3(0.6f, 0.6f, 0.6f);
        auto& rb = box.AddComponent<Rigidbody>();
        rb.useGravity = false;
        crowd.push_back(&box);
        flying.push_back(&box);
    }
    drive.Step(1);
    for (GameObject* box : flying)
        box->GetComponent<Rigidbody>()->SetVelocity(
            Vec::Normalized(Vector3(0, 0.5f, 3) - box->transform().position()) * 20.0f);
    PhysicsWorldImpl& physics = PhysicsWorld::Of(drive.world).impl();
    const BodyEntry* self = physics.FindEntry(*car.GetComponent<Rigidbody>());
    ASSERT_NE(self, nullptr);

    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0, 1);
    int crowdHits = 0, keptSteps = 0, flyingHits = 0;
    std::uint64_t lastLayout = 0;
    for (int step = 0; step < 80; ++step) {
        // The crowd drifts with the car: most boxes a little each step, within their footprints,
        // a few far enough to make the grid lay itself out again.
        const Vector3 ahead = car.transform().position();
        for (std::size_t c = 0; c + flying.size() < crowd.size(); ++c) {
            Transform& t = crowd[c]->transform();
            const float drift = c % 7 == 0 && step % 12 == 0 ? 0.4f : 0.01f;
            const Vector3 towards = Vec::Normalized(Vector3(ahead.x, 0.3f, ahead.z) - t.position());
            t.SetPosition(t.position() + towards * (step % 10 < 5 ? drift : -0.5f * drift) + Vector3(0, 0, 0.02f));
        }
        drive.Step(1);
        // A fresh probe for the step, as the wheel step makes one.
        WheelProbe probe(physics.dynamics, *self);
        const Vector3 centre = car.transform().position();
        // Rays round the car, and over the flying boxes once they are close to it.
        std::vector<Vector3> starts;
        for (int i = 0; i < 60; ++i)
            starts.push_back(centre + (i == 0 ? Vector3(0, 0.5f, 0)
                                              : Vector3(unit(rng) * 2.4f - 1.2f, 0.2f + 1.4f * unit(rng), unit(rng) * 4.4f - 2.2f)));
        // In the last steps, also over boxes well away from it, beyond what the wheels kept.
        for (std::size_t c = 0; step >= 60 && c < crowd.size(); c += 3)
            starts.push_back(crowd[c]->transform().position() + Vector3(unit(rng) * 0.6f - 0.3f, 0.5f + unit(rng), unit(rng) * 0.6f - 0.3f));
        for (GameObject* box : flying) {
            const Vector3 p = box->transform().position();
            if (std::fabs(p.x - centre.x) < 1.5f && std::fabs(p.z - centre.z) < 2.6f)
                for (int k = 0; k < 4; ++k) starts.push_back(p + Vector3(unit(rng) * 0.6f - 0.3f, 0.5f + unit(rng), unit(rng) * 0.6f - 0.3f));
        }
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const btVector3 from = ToBt(starts[i]);
            const btVector3 to = from + ToBt(Vec::Normalized(Vector3(unit(rng) - 0.5f, -2, unit(rng) - 0.5f)) * (0.2f + 1.4f * unit(rng)));
            RayFilter filter;
            filter.hitTriggers = false;
            filter.ignoreBody = self;
            RayResult general, probed;
            const bool hitGeneral = CastRay(physics.dynamics, from, to, filter, general);
            ASSERT_EQ(probe.Cast(from, to, Layers::AllLayers, probed), hitGeneral) << "step " << step << " ray " << i;
            if (!hitGeneral) continue;
            ASSERT_TRUE(Same(probed, general)) << "step " << step << " ray " << i;
            if (general.collider->body)
                crowdHits += std::find(crowd.begin(), crowd.end(), &general.collider->collider->gameObject()) != crowd.end();
            if (general.collider->body)
                flyingHits += std::find(flying.begin(), flying.end(), &general.collider->collider->gameObject()) != flying.end();
        }
        const BodyEntry::NearWheels& kept = self->nearWheels;
        keptSteps += kept.layout != 0 && !kept.full && kept.layout == lastLayout;
        lastLayout = kept.layout;
    }
    // The kept objects must have served over steps, and the probes have met the crowd.
    EXPECT_GT(keptSteps, 20);
    EXPECT_GT(crowdHits, 40);
    EXPECT_GT(flyingHits, 5);
}
