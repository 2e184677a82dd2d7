// Every race scene loads and builds its circuit before the race manager's first frame, with
// the containers handed to the race and the marks the race reads where the race reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "app/GameTypes.h"
#include "career/FreshProfile.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/TemplateStore.h"
#include "race/Brakezone.h"
#include "race/Checkpoint.h"
#include "race/RaceManager.h"
#include "race/WaypointCircuit.h"
#include "tracks/SampleIndex.h"
#include "tracks/TrackBuilder.h"

using namespace Tolvex;
using engine::Vector3;

namespace {

// Lists the objects below root, leaving out root itself, which the visit also reports. Callers
// take the first entry as the first route node, so the order of the visit matters. The visitor
// gets const objects, hence the cast back for a caller that already holds a mutable root.
std::vector<engine::GameObject*> Descendants(engine::GameObject* root) {
    std::vector<engine::GameObject*> out;
    root->VisitHierarchy([&](const engine::GameObject& o) {
        if (&o != root) out.push_back(const_cast<engine::GameObject*>(&o));
        return true;
    });
    return out;
}

} // namespace

// Prepares what a scene load depends on: game types are registered so that components named in the
// scene file can be created, and the asset root is set. The asset root is set through a static
// call and would outlast the test, so the destructor puts it back.
class EnvironmentScenesTest : public FreshProfile, public ::testing::WithParamInterface<int> {
protected:
    EnvironmentScenesTest() {
        tolvex::app::RegisterGameTypes();
        engine::Log::SetConsole(false);
        engine::Resources::SetAssetRoot(TOLVEX_ASSETS_DIR);
    }
    ~EnvironmentScenesTest() override { engine::Resources::SetAssetRoot(""); }

    engine::World world;
};

TEST_P(EnvironmentScenesTest, HandsTheRaceASoundCircuit) {
    const std::string name = "Environment-" + std::to_string(GetParam());
    // Has to exist before the load, so that messages from both loading and ReplaceScene are
    // counted.
    engine::LogCapture log;
    engine::TemplateStore templates(TOLVEX_ASSETS_DIR);
    std::string error;
    auto scene = engine::SceneLoader::Load(templates, std::string(TOLVEX_ASSETS_DIR) + "/scenes/" + name + ".json", &error);
    ASSERT_TRUE(scene) << error;
    // No frame is run after this, so everything checked below must already be there once the scene
    // has been put in place.
    world.ReplaceScene(scene->name, std::move(scene->roots));
    EXPECT_EQ(world.activeSceneName(), name);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    // The scenes carry no cars yet; the data loader says so, and nothing else may complain.
    for (const auto& l : log.lines()) {
        // The exemption goes by text alone, but an error with this wording would still have failed
        // the count above.
        if (l.text.find("no player cars") != std::string::npos) continue;
        EXPECT_NE(l.level, engine::LogLevel::Warning) << l.text;
    }

    RaceManager* race = RaceManager::instance;
    auto* builder = engine::FindObjectOfType<TrackBuilder>();
    ASSERT_TRUE(race && builder && builder->model());
    const Tracks::TrackModel& model = *builder->model();
    // The index is made from the builder's own model, so the scene's objects are measured against
    // the same line they were built from.
    const Tracks::SampleIndex index(model.centreline);

    // The route: closed, at least 20 nodes, all on the road, one lap in the stated range.
    ASSERT_TRUE(race->pathContainer);
    auto* circuit = race->pathContainer->GetComponent<WaypointCircuit>();
    ASSERT_TRUE(circuit && circuit->HasPath());
    const auto nodes = Descendants(race->pathContainer);
    ASSERT_GE(nodes.size(), 20u);
    EXPECT_GE(circuit->Length(), 1150.f);
    EXPECT_LE(circuit->Length(), 4100.f);
    // The waypoint path runs through far fewer points than the centre line, so the two lengths may
    // differ by 1 percent: 20 m on a 2000 m lap.
    EXPECT_NEAR(circuit->Length(), model.LapLength(), 0.01f * model.LapLength());
    for (engine::GameObject* node : nodes) {
        const Vector3 p = node->transform().position();
        const int k = index.Nearest(p.x, p.z, 50);
        // A negative index means that no sample was found within the search distance of 50, so it
        // must stop the test before it is used as a subscript.
        ASSERT_GE(k, 0) << node->name;
        // Keeps a metre clear of the road's edge: on a road 12 wide, a node may be less than 5
        // from the middle.
        EXPECT_LT(index.HorizontalDistance(k, p.x, p.z), 0.5f * model.centreline.samples()[k].width - 1.f) << node->name;
    }

    // The finish line is a trigger across the route at its first node.
    engine::GameObject* line = engine::FindWithTag("FinishLine");
    ASSERT_TRUE(line);
    ASSERT_TRUE(line->GetComponent<engine::BoxCollider>() && line->GetComponent<engine::BoxCollider>()->isTrigger);
    EXPECT_LT(glm::length(line->transform().position() - nodes.front()->transform().position()), 0.1f);

    // The grid: at least 10 slots, on the road and facing along it.
    ASSERT_TRUE(race->spawnpointContainer);
    const auto slots = Descendants(race->spawnpointContainer);
    ASSERT_GE(slots.size(), 10u);
    for (engine::GameObject* slot : slots) {
        const Vector3 p = slot->transform().position();
        const int k = index.Nearest(p.x, p.z, 50);
        ASSERT_GE(k, 0) << slot->name;
        const auto& s = model.centreline.samples()[k];
        EXPECT_LT(index.HorizontalDistance(k, p.x, p.z), 0.5f * s.width - 1.f) << slot->name;
        // For unit vectors the dot product is the cosine of the angle between them, so exceeding
        // cos(3 degrees), about 0.9986, means less than 3 degrees apart. Pitch counts as well as
        // heading.
        EXPECT_GT(glm::dot(slot->transform().forward(), s.tangent), std::cos(3.f * engine::Mathf::Deg2Rad)) << slot->name;
    }

    // Checkpoints of both kinds under the checkpoint container; respawn points, zones, the time
    // trial start and the camera spots.
    ASSERT_TRUE(race->checkpointContainer);
    int timed = 0, traps = 0;
    // The conditional picks which counter to increment; whatever is not a time checkpoint counts
    // as a trap.
    for (auto* c : race->checkpointContainer->GetComponentsInChildren<Checkpoint>())
        (c->checkpointType == CheckpointType::TimeCheckpoint ? timed : traps)++;
    EXPECT_GE(timed, 3);
    EXPECT_GE(traps, 1);
    EXPECT_GE(engine::FindGameObjectsWithTag("PositionPoint").size(), 10u);
    EXPECT_FALSE(engine::FindGameObjectsWithTag("NitroTrigger").empty());
    EXPECT_TRUE(race->timeTrialStartPoint);
    EXPECT_FALSE(world.FindObjectsOfType<Brakezone>().empty());
}

// Range leaves out its end, so this runs circuits 1 to 10. The suffix drops the hyphen of the
// scene names because test names may not contain one.
INSTANTIATE_TEST_SUITE_P(Environments, EnvironmentScenesTest, ::testing::Range(1, 11),
                         [](const auto& info) { return "Environment" + std::to_string(info.param); });

// Feeds builders straight into a world, first with usable nodes and then with input that must be
// refused. It has no fixture, so it registers the game types itself.
TEST(TrackBuilderTest, BuildsFromNodesInTheSceneAndRefusesBadInputOnce) {
    tolvex::app::RegisterGameTypes();
    engine::Log::SetConsole(false);
    engine::World world;
    world.ReplaceScene("Inline", {});
    engine::LogCapture log;
    {
        auto root = std::make_unique<engine::GameObject>("Track");
        // The nodes are filled in while the object is still outside the world; adopting it is what
        // sets off the build.
        auto& b = root->AddComponent<TrackBuilder>();
        for (int i = 0; i < 16; ++i) {
            const float a = 2 * engine::Mathf::PI * static_cast<float>(i) / 16.f;
            // An ellipse that starts at the origin: node 4, a quarter of the way round, is at x =
            // 200, z = 300.
            b.nodes.push_back({200 * (1 - std::cos(a)), 300 * std::sin(a), 0, 0, 0});
        }
        world.Adopt(std::move(root));
    }
    auto* b = world.FindObjectOfType<TrackBuilder>();
    ASSERT_TRUE(b->model());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    EXPECT_TRUE(world.Find("Track/Circuit/Route/Node 0"));
    EXPECT_TRUE(world.Find("Track/Circuit/Spawnpoints/Spawnpoint 12"));

    struct Broken {
        const char* layout;
        float banking;
    } broken[] = {{"", 0}, {"../scenes/Start", 0}, {"Environment-0", 0}, {"", 45}};
    for (const Broken& c : broken) {
        const char* layout = c.layout;
        // Clearing for each case makes the count below belong to this builder alone: one error,
        // neither silence nor a repeat.
        log.Clear();
        auto root = std::make_unique<engine::GameObject>("Broken");
        auto& builder = root->AddComponent<TrackBuilder>();
        builder.layout = layout;
        // Only the last case has banking above zero, so only it gets nodes: three of them, the
        // middle one banked at 45.
        if (c.banking > 0) builder.nodes = {{0, 0, 0, 0, 0}, {0, 100, 0, c.banking, 0}, {100, 100, 0, 0, 0}};
        // Refused objects stay in the world, so the checks go through this reference; a search by
        // type could find an earlier builder.
        engine::GameObject& o = world.Adopt(std::move(root));
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1) << layout;
        EXPECT_FALSE(o.GetComponent<TrackBuilder>()->model()) << layout;
        // A refusal must leave nothing half built under the object.
        EXPECT_EQ(o.transform().childCount(), 0) << layout;
    }
}

TEST(TrackBuilderTest, SceneFileCanListItsOwnNodes) {
    tolvex::app::RegisterGameTypes();
    engine::Log::SetConsole(false);
    const std::string path = ::testing::TempDir() + "/InlineTrack.json";
    {
        // The inner scope closes the stream, so the whole file is written out before the loader
        // opens it.
        std::ofstream out(path);
        out << R"({ "scene": "InlineTrack", "objects": [ { "name": "Track", "components": [
                 { "type": "Tolvex.TrackBuilder", "fields": { "roadWidth": 10, "gridSlots": 10, "ground": "HeightField",
                   "nodes": [ {"x": 0, "z": 0}, {"x": 0, "z": 200, "y": 4}, {"x": 40, "z": 260, "y": 6, "banking": 5},
                              {"x": 200, "z": 260, "y": 3}, {"x": 240, "z": 200}, {"x": 240, "z": -60},
                              {"x": 180, "z": -120, "width": 14}, {"x": 40, "z": -120}, {"x": 0, "z": -60} ] } } ] } ] })";
    }
    engine::World world;
    engine::LogCapture log;
    engine::TemplateStore templates(TOLVEX_ASSETS_DIR);
    std::string error;
    auto scene = engine::SceneLoader::Load(templates, path, &error);
    ASSERT_TRUE(scene) << error;
    world.ReplaceScene(scene->name, std::move(scene->roots));
    auto* builder = world.FindObjectOfType<TrackBuilder>();
    ASSERT_TRUE(builder && builder->model());
    const Tracks::TrackModel& m = *builder->model();
    // The name matches the scene and not the object, which is called "Track".
    EXPECT_EQ(m.layout.name, "InlineTrack");
    EXPECT_EQ(m.layout.ground, Tracks::GroundKind::HeightField);
    EXPECT_FLOAT_EQ(m.layout.roadWidth, 10);
    EXPECT_EQ(m.placements.gridSlots.size(), 10u);
    // Node heights run from 0, where y is left out, to 6; the tolerance of 1 leaves room for the
    // curve to pass a little beyond them.
    EXPECT_NEAR(m.ElevationRange(), 6, 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    std::remove(path.c_str());
}
