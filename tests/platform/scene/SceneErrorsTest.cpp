// Every kind of bad scene file: one error line naming file, object and field, and the running
// scene, the world and the template store exactly as they were.
#include <map>

#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneTestTypes.h"

namespace scenetest {
namespace {

// One row of the table: the files to write and what the message must contain. The name also
// becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
struct BadFile {
    const char* name;
    const char* scene; // null: no scene file at all
    // File name below templates/ to file text; empty where the fault lies in the scene alone.
    std::map<std::string, std::string> templates;
    // Each must occur somewhere in the message; their order is not checked.
    std::vector<std::string> expected; // fragments of the message
};

// GoogleTest finds this by argument lookup, so it must stay in BadFile's namespace. Without it, a
// failing row would be printed as raw bytes.
void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.name; }

// A faultless template that some rows load beside the fault. Its root name, "Good", is what a
// message calls a copy that has no name of its own.
constexpr const char* kGoodTemplate = R"({"template": true, "root": {"name": "Good"}})";

const std::vector<BadFile> kBadFiles = {
    {"MissingFile", nullptr, {}, {"Scene \"Bad\" not loaded: ", "scenes/bad.json: file not found"}},
    {"Syntax", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}", {}, {"scenes/bad.json: line 3, column 18: ", "syntax error"}},
    {"NotASceneObject", "[1, 2]", {}, {"scenes/bad.json: expected a scene"}},
    {"UnknownTopLevelKey", R"({"objets": []})", {}, {"scenes/bad.json: unknown key \"objets\""}},
    {"UnknownComponentType",
     R"({"objects": [{"name": "Track", "children": [{"name": "Route", "components": [{"type": "Test.Nope"}]}]}]})",
     {}, {"scenes/bad.json: object \"Track/Route\": unknown component type \"Test.Nope\""}},
    {"UnknownField", R"({"objects": [{"name": "Track", "components": [{"type": "Test.Sample", "fields": {"cuont": 1}}]}]})",
     {}, {"object \"Track\": field \"Test.Sample.cuont\": Test.Sample has no such field"}},
    {"UnknownObjectKey", R"({"objects": [{"name": "Track", "positon": [0, 0, 0]}]})", {},
     {"object \"Track\": unknown key \"positon\""}},
    // Each kind of description has its own keys; the first stray one, in key order, is named.
    {"FieldsOnAPlainObject", R"({"objects": [{"name": "A", "fields": {}, "zzz": 1}]})", {},
     {"object \"A\": unknown key \"fields\""}},
    {"UnknownKeyOnATemplatesCopy", R"({"objects": [{"template": "good.json", "fields": {}, "childs": []}]})",
     {{"good.json", kGoodTemplate}}, {"object \"Good\": unknown key \"childs\""}},
    {"UnknownComponentKey", R"({"objects": [{"name": "A", "components": [{"type": "Test.Sample", "enable": true}]}]})",
     {}, {"object \"A\": component \"Test.Sample\": unknown key \"enable\""}},
    {"WrongType", R"({"objects": [{"name": "Track", "components": [{"type": "Test.Sample", "fields": {"count": "7"}}]}]})",
     {}, {"object \"Track\": field \"Test.Sample.count\": expected an integer, found a string"}},
    {"WrongTypeInARecord",
     R"({"objects": [{"name": "Car", "components": [{"type": "Test.Sample", "fields": {"wheel": {"radius": true}}}]}]})",
     {}, {"object \"Car\": field \"Test.Sample.wheel\": radius: expected a number, found a boolean"}},
    {"EnumOutOfRange", R"({"objects": [{"name": "A", "components": [{"type": "Test.Sample", "fields": {"mood": 7}}]}]})",
     {}, {"field \"Test.Sample.mood\": enumeration value 7 out of range"}},
    {"BadTransform", R"({"objects": [{"name": "A", "position": [1, 2]}]})", {},
     {"object \"A\": field \"position\": expected an array of 3 numbers, found an array of 2"}},
    {"MissingTextResource", R"({"objects": [{"name": "A", "components": [{"type": "Test.Sample", "fields": {"names": "Nope"}}]}]})",
     {}, {"object \"A\": field \"Test.Sample.names\": no text resource \"Nope\""}},
    {"UnknownLayer", R"({"objects": [{"name": "A", "layer": "Nowhere"}]})", {},
     {"object \"A\": field \"layer\": unknown layer \"Nowhere\""}},
    {"DanglingReference",
     R"({"objects": [{"template": "good.json"},
                     {"name": "Track", "components": [{"type": "Test.Sample", "fields": {"target": "Track/Nowhere"}}]}]})",
     {{"good.json", kGoodTemplate}},
     {"object \"Track\": field \"Test.Sample.target\": no object at path \"Track/Nowhere\""}},
    {"DanglingReferenceInAList",
     R"({"objects": [{"name": "A", "components": [{"type": "Test.Sample", "fields": {"nodes": ["A", "B"]}}]}]})", {},
     {"object \"A\": field \"Test.Sample.nodes\": no object at path \"B\""}},
    {"BadReferenceForm", R"({"objects": [{"name": "A", "components": [{"type": "Test.Sample", "fields": {"target": 3}}]}]})",
     {}, {"field \"Test.Sample.target\": expected an object path"}},
    {"ReferenceWithoutTheComponent",
     R"({"objects": [{"name": "A", "components": [{"type": "Test.Sample", "fields": {"part": "B"}}]}, {"name": "B"}]})", {},
     {"object \"A\": field \"Test.Sample.part\": object \"B\" has no Test.Part"}},
    {"MissingTemplate", R"({"objects": [{"name": "Cars", "children": [{"template": "cars/missing.json", "name": "Car"}]}]})",
     {}, {"scenes/bad.json: object \"Cars/Car\": template \"cars/missing.json\": templates/cars/missing.json: file not found"}},
    {"MissingReferencedTemplate",
     R"({"objects": [{"name": "A", "components": [{"type": "Test.Sample", "fields": {"prefab": {"template": "gone.json"}}}]}]})",
     {}, {"object \"A\": field \"Test.Sample.prefab\": template \"gone.json\": templates/gone.json: file not found"}},
    {"TemplateSyntax", R"({"objects": [{"template": "broken.json"}]})", {{"broken.json", "{\"template\": true,"}},
     {"template \"broken.json\": templates/broken.json: line 1, column"}},
    {"NotATemplateFile", R"({"objects": [{"template": "plain.json"}]})", {{"plain.json", R"({"root": {}})"}},
     {"templates/plain.json: not a template file"}},
    {"BadFieldInsideATemplate", R"({"objects": [{"template": "good.json"}, {"name": "Grid", "children": [{"template": "car.json"}]}]})",
     {{"good.json", kGoodTemplate},
      {"car.json", R"({"template": true, "root": {"name": "Car", "children": [
          {"name": "Body", "components": [{"type": "Test.Sample", "fields": {"speed": "fast"}}]}]}})"}},
     {"scenes/bad.json: object \"Grid/car.json\": template \"car.json\": ",
      "templates/car.json: object \"Car/Body\": field \"Test.Sample.speed\": expected a number, found a string"}},
    {"TemplateRecursion", R"({"objects": [{"template": "a.json"}]})",
     {{"a.json", R"({"template": true, "root": {"name": "A", "children": [{"template": "b.json"}]}})"},
      {"b.json", R"({"template": true, "root": {"name": "B", "children": [{"template": "a.json"}]}})"}},
     {"template recursion a.json -> b.json -> a.json"}},
    {"TemplateOutsideItsFolder", R"({"objects": [{"template": "../scenes/bad.json"}]})", {},
     {"template \"../scenes/bad.json\": name refused"}},
};

// SceneFixture is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SceneErrorsTest : public SceneFixture, public ::testing::WithParamInterface<BadFile> {};

// Starts a good scene, asks for the bad one while it runs, draws a further frame, and then checks
// that the only traces of the attempt are the returned error and its log line.
TEST_P(SceneErrorsTest, FailsWithOneMessageAndKeepsTheRunningScene) {
    const BadFile& bad = GetParam();
    // A null scene leaves the path registered but the file absent, which is the MissingFile row.
    if (bad.scene) Write("scenes/bad.json", bad.scene);
    for (auto& [name, text] : bad.templates) Write("templates/" + name, text);

    World world;
    SceneManager& scenes = world.AddModule(std::make_unique<SceneManager>(world, folder_.path()));
    // Adding a scene only ties a name to a path. The file for "Before" is written afterwards, and
    // the one for "Bad" may not exist.
    scenes.AddScene("Before", "scenes/before.json");
    scenes.AddScene("Bad", "scenes/bad.json");
    Write("scenes/before.json",
          R"({"objects": [{"name": "Old", "components": [{"type": "Test.Recorder", "fields": {"label": "old"}}]}]})");
    ASSERT_TRUE(scenes.LoadScene("Before"));
    // Gives the Old object a first frame, so that its start-up events are over before recording
    // begins.
    world.Frame(1.0 / 60.0);
    // The list is static and may also hold events from earlier rows.
    Recorder::events.clear();

    // Begins after the good load, so the count below covers the bad one alone.
    LogCapture log;
    const LoadResult result = scenes.LoadScene("Bad");
    // A failed load must not take effect late either; this frame would bring that to light.
    world.Frame(1.0 / 60.0);

    // The error text is read only from a result known to have failed.
    ASSERT_FALSE(result);
    for (const std::string& fragment : bad.expected) EXPECT_NE(result.error.find(fragment), std::string::npos) << result.error;
    // An assertion, because the next check indexes the first line. One fault must give one error,
    // not one for each level it passes through.
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    // The caller and the log get the same words, and nothing else was logged ahead of them.
    EXPECT_EQ(log.lines()[0].text, result.error);
    EXPECT_EQ(world.activeSceneName(), "Before");
    // Only Old is left. Rows such as DanglingReference describe valid objects too, and none of
    // those may remain in the world.
    EXPECT_EQ(world.objects().size(), 1u);
    EXPECT_NE(world.Find("Old"), nullptr);
    // Exactly one event, from the single frame since the clear. Any further callback on Old, such
    // as being torn down or started again, would lengthen the list.
    EXPECT_EQ(Recorder::events, (std::vector<std::string>{"old.LateUpdate"}));
    // The "Before" scene uses no templates, so the store started out empty. In rows where
    // good.json is read before the fault turns up, it must not stay behind.
    EXPECT_EQ(scenes.templates().size(), 0u);
}

// Names each test after its row, so the suffix is /Syntax instead of a number and a single row can
// be picked with a filter.
INSTANTIATE_TEST_SUITE_P(BadFiles, SceneErrorsTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace scenetest
