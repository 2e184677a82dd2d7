/*
 * Checks how scene JSON becomes a tree of game objects. Each test writes its files into the
 * fixture's temporary folder, builds the scene through Load, and compares the result with the text
 * it came from. References get the closest look: paths to objects that come later in the file,
 * paths relative to the holder, and paths inside templates, which must point into the copy that
 * holds them. Loading only builds objects, so the Recorder log stays empty until a World takes the
 * roots over and something is instantiated there.
 */
#include "platform/scene/SceneLoader.h"

#include "platform/core/Resources.h"
#include "platform/core/Layers.h"
#include "platform/scene/SceneTestTypes.h"

namespace scenetest {
namespace {

class SceneLoaderTest : public SceneFixture {};

TEST_F(SceneLoaderTest, EveryFieldKindReadsFromTheFile) {
    Write("texts/Names.txt", "Ann\nBo\n");
    Write("templates/marker.json", R"({"template": true, "root": {"name": "Marker"}})");
    // The asset root is process-wide, and the "names" field needs it to find texts/Names.txt. It
    // is put back right after the load, ahead of the first ASSERT, because a failing ASSERT leaves
    // the test at once and would otherwise leave later tests pointing at this test's folder.
    const std::string previousRoot = Resources::AssetRoot();
    Resources::SetAssetRoot(folder_.path());
    LoadedScene scene = Load(R"({
      "scene": "Fields",
      "objects": [
        {"name": "Holder", "components": [{"type": "Test.Sample", "fields": {
            "count": 7, "speed": 2.5, "flag": true, "label": "hello", "mood": "Sleepy",
            "colour": "#ff800080", "offset": [1, 2, 3], "numbers": [4, 5, 6],
            "target": "Track/Route/Node 2",
            "part": "Track/Route",
            "nodes": ["Track/Route/Node 1", "Track/Route/Node 2", null],
            "wheel": {"radius": 0.45, "hub": "./Hub"},
            "prefab": {"template": "marker.json"},
            "names": "Names"}}],
         "children": [{"name": "Hub"}]},
        {"name": "Track", "children": [
            {"name": "Route", "components": [{"type": "Part", "fields": {"id": 3}}],
             "children": [{"name": "Node 1"}, {"name": "Node 2"}]}]}
      ]})");
    Resources::SetAssetRoot(previousRoot);
    ASSERT_EQ(scene.roots.size(), 2u);
    EXPECT_EQ(scene.name, "Fields");
    const GameObject& holder = *scene.roots[0];
    const Sample* s = holder.GetComponent<Sample>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->count, 7);
    EXPECT_FLOAT_EQ(s->speed, 2.5f);
    EXPECT_TRUE(s->flag);
    EXPECT_EQ(s->label, "hello");
    EXPECT_EQ(s->mood, Mood::Sleepy);
    // The colour string holds red, green, blue and alpha as two hex digits each, so y (green) and
    // w (alpha) both come from 80 hex, which is 128 of 255.
    EXPECT_NEAR(s->colour.y, 128.0f / 255.0f, 1e-6);
    EXPECT_NEAR(s->colour.w, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(s->offset, Vector3(1, 2, 3));
    EXPECT_EQ(s->numbers, (std::vector<int>{4, 5, 6}));

    const GameObject* route = Child(*scene.roots[1], "Route");
    ASSERT_NE(route, nullptr);
    // Forward references: these objects come after the holder in the file.
    EXPECT_EQ(s->target.get(), Child(*route, "Node 2"));
    // The path names an object, but the field holds a component, so the reference must end at the
    // Part on Route.
    EXPECT_EQ(s->part.get(), route->GetComponent<Part>());
    ASSERT_EQ(s->nodes.size(), 3u);
    EXPECT_EQ(s->nodes[0].get(), Child(*route, "Node 1"));
    EXPECT_EQ(s->nodes[1].get(), Child(*route, "Node 2"));
    // A null in the list keeps its slot as an empty reference. Dropping it would shorten the list
    // to two and shift the entries after it.
    EXPECT_EQ(s->nodes[2].get(), nullptr);
    EXPECT_FLOAT_EQ(s->wheel.radius, 0.45f);
    // A path starting with "./" begins at the object that holds the component, even when the
    // reference sits inside a nested record such as wheel.
    EXPECT_EQ(s->wheel.hub.get(), Child(holder, "Hub"));
    // The field points at the very object the store keeps for that file, not at a copy of it.
    EXPECT_EQ(s->prefab.get(), store_.Get("marker.json"));
    EXPECT_EQ(s->prefab->name, "Marker");
    EXPECT_EQ(s->names.name, "Names");
    // The text arrives unchanged, with its final line break.
    EXPECT_EQ(s->names.text, "Ann\nBo\n");
}

TEST_F(SceneLoaderTest, ObjectValuesAndSettingsComeFromTheFile) {
    LoadedScene scene = Load(R"({
      "settings": {"queriesHitTriggers": false},
      "objects": [
        {"name": "Car", "tag": "Player", "layer": "IgnoreCollision", "position": [1, 2, 3],
         "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "components": [{"type": "Test.Recorder", "enabled": false, "fields": {"label": "car"}}],
         "children": [{"name": "B"}, {"name": "A", "active": false, "layer": 5}, {"name": "C"}]}
      ]})");
    EXPECT_EQ(scene.name, "test"); // no "scene" key: the file's name
    EXPECT_FALSE(scene.settings.queriesHitTriggers);
    ASSERT_EQ(scene.roots.size(), 1u);
    const GameObject& car = *scene.roots[0];
    EXPECT_EQ(car.tag, "Player");
    // A layer can be written as a name, as here, or as a number, as on child "A" below.
    EXPECT_EQ(car.layer, Layers::IgnoreCollision);
    EXPECT_EQ(car.transform().localPosition(), Vector3(1, 2, 3));
    EXPECT_NEAR(car.transform().localEulerAngles().y, 90.0f, 1e-3);
    EXPECT_EQ(car.transform().localScale(), Vector3(2, 2, 2));
    ASSERT_NE(car.GetComponent<Recorder>(), nullptr);
    EXPECT_FALSE(car.GetComponent<Recorder>()->enabled());
    std::vector<std::string> order;
    for (auto& c : car.children()) order.push_back(c->name);
    // The names are deliberately out of alphabetical order, so a loader that sorted children would
    // fail here.
    EXPECT_EQ(order, (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_FALSE(car.children()[1]->activeSelf());
    EXPECT_EQ(car.children()[1]->layer, 5);
    EXPECT_TRUE(Recorder::events.empty()); // built, not awake
}

// A car template whose root points at its own body, both by path and by relative path.
constexpr const char* kCarTemplate = R"({"template": true, "root": {
    "name": "Car", "components": [
      {"type": "Test.Sample", "fields": {"count": 1, "target": "Car/Body", "part": "./Body",
                                         "prefab": {"template": "car.json"}}},
      {"type": "Test.Recorder", "fields": {"label": "template"}}],
    "children": [{"name": "Body", "components": [{"type": "Test.Part"},
                                                 {"type": "Test.Sample", "fields": {"target": ".."}}]}]}})";

// Places the same template twice under one parent: once as it is, and once with a new name, a new
// position, overridden fields and an extra child. Each copy has to be complete in itself, with no
// reference leading to the other copy or back to the template's own Body.
TEST_F(SceneLoaderTest, PlacedTemplatesAreCopiesWithTheirOwnReferences) {
    Write("templates/car.json", kCarTemplate);
    LoadedScene scene = Load(R"({"objects": [
        {"name": "Grid", "children": [
          {"template": "car.json"},
          {"template": "car.json", "name": "Rival", "position": [5, 0, 0],
           "fields": {"Test.Sample": {"count": 9, "target": "Grid/Rival"}},
           "children": [{"name": "Extra"}]}]}]})");
    ASSERT_EQ(scene.roots.size(), 1u);
    const GameObject& grid = *scene.roots[0];
    ASSERT_EQ(grid.children().size(), 2u);
    const GameObject& first = *grid.children()[0];
    const GameObject& rival = *grid.children()[1];
    EXPECT_EQ(first.name, "Car");
    EXPECT_EQ(rival.name, "Rival");
    EXPECT_EQ(rival.transform().localPosition(), Vector3(5, 0, 0));
    // The template's own Body comes first and the child added by the scene follows it.
    ASSERT_EQ(rival.children().size(), 2u);
    EXPECT_EQ(rival.children()[1]->name, "Extra");

    const Sample* a = first.GetComponent<Sample>();
    const Sample* b = rival.GetComponent<Sample>();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->count, 1);
    EXPECT_EQ(a->target.get(), Child(first, "Body"));
    EXPECT_EQ(a->part.get(), Child(first, "Body")->GetComponent<Part>());
    // The override is read in the scene's own terms.
    EXPECT_EQ(b->count, 9);
    // "Grid/Rival" is a path from the scene's root, where the template's paths start at "Car". It
    // can therefore name the placed copy itself, under its new name.
    EXPECT_EQ(b->target.get(), &rival);
    // The override does not mention "part", so the template's value stays, moved over to Rival's
    // own Body.
    EXPECT_EQ(b->part.get(), Child(rival, "Body")->GetComponent<Part>());
    // ".." steps from Body to its parent, which in this copy is Rival.
    EXPECT_EQ(Child(rival, "Body")->GetComponent<Sample>()->target.get(), &rival);

    // One load of the file; the template's self-reference stays on the template.
    EXPECT_EQ(store_.size(), 1u);
    GameObject* original = store_.Get("car.json");
    EXPECT_EQ(original->GetComponent<Sample>()->prefab.get(), original);
    EXPECT_TRUE(Recorder::events.empty());
}

TEST_F(SceneLoaderTest, InstantiatingATemplateGivesACloneWithRemappedReferences) {
    Write("templates/car.json", kCarTemplate);
    LoadedScene scene = Load(R"({"objects": [
        {"name": "Spawner", "components": [{"type": "Test.Sample", "fields": {"prefab": {"template": "car.json"}}}]}]})");
    World world;
    // The world takes ownership of the roots here, so scene.roots must not be used afterwards.
    world.ReplaceScene(scene.name, std::move(scene.roots));
    EXPECT_TRUE(Recorder::events.empty()); // the template itself never awakes

    GameObject* spawner = world.Find("Spawner");
    ASSERT_NE(spawner, nullptr);
    const GameObject* original = spawner->GetComponent<Sample>()->prefab.get();
    ASSERT_NE(original, nullptr);
    GameObject& copy = world.Instantiate(*original);
    // The clone's name comes from the template's root, with "(Clone)" added.
    EXPECT_EQ(copy.name, "Car(Clone)");
    const Sample* s = copy.GetComponent<Sample>();
    EXPECT_EQ(s->target.get(), Child(copy, "Body"));
    // The template's prefab field points at its own root, which is part of the tree being cloned,
    // so in the clone it leads to the clone.
    EXPECT_EQ(s->prefab.get(), &copy);
    // Awake and OnEnable have already run when Instantiate returns, without a frame in between.
    // The label "template" was copied along with the other fields.
    EXPECT_EQ(Recorder::events, (std::vector<std::string>{"template.Awake", "template.OnEnable"}));
    // Cloning leaves the template outside any world, so it can be instantiated again and gets no
    // lifecycle calls.
    EXPECT_EQ(original->world(), nullptr);
}

} // namespace
} // namespace scenetest
