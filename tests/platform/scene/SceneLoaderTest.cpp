#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "support/RunProgram.h"

using namespace engine;

namespace {

enum class Mode { Calm, Wild };

struct Record {
    using IsRecord = void;
    std::string label;
    int count = 0;
};

struct Widget : Component {
    int count = 0;
    float speed = 0;
    bool on = false;
    std::string text;
    Mode mode = Mode::Calm;
    Vector3 offset{0, 0, 0};
    Color colour{1, 1, 1, 1};
    std::vector<int> numbers;
    Ref<GameObject> target;
    Ref<Widget> peer;
    std::vector<Ref<GameObject>> nodes;
    Record record;
    Ref<GameObject> prefab;
    std::vector<std::string> events;
    void Awake() override { events.push_back("Awake:" + std::to_string(peer ? 1 : 0)); }
};

struct Order : Component {
    static std::vector<std::string>& log() {
        static std::vector<std::string> l;
        return l;
    }
    void Awake() override { log().push_back("Awake " + name()); }
    void OnEnable() override { log().push_back("OnEnable " + name()); }
};

class SceneFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Registry::Get().Record<Record>("Test.Record").Field("label", &Record::label).Field("count", &Record::count);
        EnumNames::Declare(typeid(Mode), {"Calm", "Wild"});
        Registry::Get()
            .Component<Widget>("Test.Widget")
            .Field("count", &Widget::count)
            .Field("speed", &Widget::speed)
            .Field("on", &Widget::on)
            .Field("text", &Widget::text)
            .Field("mode", &Widget::mode)
            .Field("offset", &Widget::offset)
            .Field("colour", &Widget::colour)
            .Field("numbers", &Widget::numbers)
            .Field("target", &Widget::target)
            .Field("peer", &Widget::peer)
            .Field("nodes", &Widget::nodes)
            .Field("record", &Widget::record)
            .Field("prefab", &Widget::prefab);
        Registry::Get().Component<Order>("Test.Order");
        std::filesystem::create_directories(dir.path() / "scenes");
        std::filesystem::create_directories(dir.path() / "cars");
        Write("cars/car.json", R"({"root": {"name": "Car", "tag": "Player", "components": [{"type": "Widget",
            "fields": {"target": "Car/Wheel"}}], "children": [{"name": "Wheel"}]}})");
        Write("cars/loop.json", R"({"root": {"name": "Loop", "children": [{"template": "cars/loop.json"}]}})");
        scenes = &world.AddModule(std::make_unique<SceneManager>(dir.path().string()));
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    bool Load(const std::string& name, const std::string& text) {
        Write("scenes/" + name + ".json", text);
        return scenes->LoadScene(name);
    }

    testsupport::TempDir dir;
    World world;
    SceneManager* scenes = nullptr;
};

TEST_F(SceneFiles, EveryFieldKindAndForwardReferences) {
    ASSERT_TRUE(Load("Good", R"({"scene": "Good", "objects": [
      {"name": "A", "tag": "Finish", "position": [1, 2, 3], "rotation": [0, 90, 0],
       "components": [{"type": "Test.Widget", "fields": {
         "count": 7, "speed": 2.5, "on": true, "text": "hi", "mode": "Wild", "offset": [0, 1, 0],
         "colour": "#ff000080", "numbers": [1, 2, 3], "target": "B/C", "peer": "B",
         "nodes": ["B", "B/C"], "record": {"label": "x", "count": 2}, "prefab": {"template": "cars/car.json"}}}]},
      {"name": "B", "components": [{"type": "Widget", "enabled": false}], "children": [{"name": "C", "active": false}]},
      {"template": "cars/car.json", "position": [5, 0, 0]}
    ]})"));
    EXPECT_EQ(world.activeSceneName(), "Good");
    GameObject* a = world.Find("A");
    ASSERT_NE(a, nullptr);
    auto* w = a->GetComponent<Widget>();
    EXPECT_EQ(w->count, 7);
    EXPECT_EQ(w->mode, Mode::Wild);
    EXPECT_NEAR(w->colour.w, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(w->target->name, "C"); // an inactive object is still a valid reference
    EXPECT_EQ(w->peer.get(), world.Find("B")->GetComponent<Widget>());
    EXPECT_EQ(w->nodes.size(), 2u);
    EXPECT_EQ(w->record.label, "x");
    EXPECT_EQ(w->events, (std::vector<std::string>{"Awake:1"})); // references are set before Awake
    EXPECT_FALSE(world.Find("B")->GetComponent<Widget>()->enabled());
    EXPECT_NEAR(a->transform().forward().x, 1.0f, 1e-5);
    ASSERT_TRUE(w->prefab);
    EXPECT_EQ(w->prefab->world(), nullptr); // templates stay detached

    GameObject* placed = world.FindWithTag("Player");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->name, "Car");
    EXPECT_EQ(placed->transform().position().x, 5.0f);
    EXPECT_EQ(placed->GetComponent<Widget>()->target->transform().parent(), &placed->transform());

    GameObject& copy = world.Instantiate(*w->prefab);
    EXPECT_EQ(copy.name, "Car(Clone)");
    EXPECT_EQ(copy.GetComponent<Widget>()->target->transform().parent(), &copy.transform());
}

TEST_F(SceneFiles, AwakeRunsForTheWholeSceneBeforeAnyOnEnable) {
    Order::log().clear();
    ASSERT_TRUE(Load("Order", R"({"objects": [{"name": "X", "components": [{"type": "Test.Order"}]},
                                             {"name": "Y", "components": [{"type": "Test.Order"}]}]})"));
    EXPECT_EQ(Order::log(), (std::vector<std::string>{"Awake X", "Awake Y", "OnEnable X", "OnEnable Y"}));
}

TEST_F(SceneFiles, BrokenFilesFailWithOneMessageAndKeepTheRunningScene) {
    ASSERT_TRUE(Load("Keep", R"({"objects": [{"name": "Kept"}]})"));
    struct Case {
        const char* what;
        const char* text; // null: no file at all
        std::vector<std::string> mentions;
    };
    const Case cases[] = {
        {"missing file", nullptr, {"scenes/Bad.json", "file not found"}},
        {"syntax", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", {"scenes/Bad.json", "line 2"}},
        {"unknown component", R"({"objects": [{"name": "A", "children": [{"name": "B",
            "components": [{"type": "Nope"}]}]}]})", {"A/B", "unknown component type \"Nope\""}},
        {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Widget",
            "fields": {"cuont": 1}}]}]})", {"A", "Test.Widget.cuont", "unknown field"}},
        {"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Widget",
            "fields": {"count": "seven"}}]}]})", {"A", "Test.Widget.count", "expected an integer"}},
        {"wrong type in a list", R"({"objects": [{"name": "A", "components": [{"type": "Widget",
            "fields": {"numbers": [1, 2.5]}}]}]})", {"Test.Widget.numbers", "[1]"}},
        {"bad enum name", R"({"objects": [{"name": "A", "components": [{"type": "Widget",
            "fields": {"mode": "Sleepy"}}]}]})", {"Test.Widget.mode", "Sleepy"}},
        {"dangling reference", R"({"objects": [{"name": "A", "components": [{"type": "Widget",
            "fields": {"target": "Nowhere/X"}}]}]})", {"A", "Test.Widget.target", "Nowhere/X"}},
        {"reference without the component", R"({"objects": [{"name": "A", "components": [{"type": "Widget",
            "fields": {"peer": "A/B"}}], "children": [{"name": "B"}]}]})", {"Test.Widget.peer", "A/B"}},
        {"missing template", R"({"objects": [{"template": "cars/none.json"}]})", {"cars/none.json"}},
        {"template inside itself", R"({"objects": [{"template": "cars/loop.json"}]})", {"contains itself"}},
        {"path out of the assets", R"({"objects": [{"template": "../../etc/passwd"}]})", {"inside the assets"}},
        {"unknown object key", R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})", {"A", "positon"}},
        {"unknown layer", R"({"objects": [{"name": "A", "layer": "Nope"}]})", {"A", "layer"}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dir / "scenes/Bad.json");
        if (c.text) Write("scenes/Bad.json", c.text);
        LogCapture log;
        EXPECT_FALSE(scenes->LoadScene("Bad")) << c.what;
        world.Frame(0.02);
        ASSERT_EQ(log.Count(LogLevel::Error), 1) << c.what;
        const std::string& message = log.lines().front().text;
        for (auto& m : c.mentions) EXPECT_NE(message.find(m), std::string::npos) << c.what << ": " << message;
        EXPECT_EQ(world.activeSceneName(), "Keep") << c.what;
        EXPECT_NE(world.Find("Kept"), nullptr) << c.what;
    }
    LogCapture log;
    EXPECT_FALSE(scenes->LoadScene("../secrets"));
    EXPECT_FALSE(scenes->LoadScene(99));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST_F(SceneFiles, AsyncLoadWaitsForItsActivationGate) {
    ASSERT_TRUE(Load("Old", R"({"objects": [{"name": "Old"}]})"));
    Write("scenes/New.json", R"({"objects": [{"name": "New"}]})");
    auto op = scenes->LoadSceneAsync("New");
    op->allowSceneActivation = false;
    float last = -1;
    for (int i = 0; i < 5; ++i) {
        world.Frame(0.02);
        EXPECT_GE(op->progress, last);
        last = op->progress;
    }
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_NE(world.Find("Old"), nullptr);
    op->allowSceneActivation = true;
    world.Frame(0.02);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(world.activeSceneName(), "New");
    EXPECT_EQ(world.Find("Old"), nullptr);
}

TEST(SceneCommand, ABrokenFirstSceneStopsCleanlyWithOneMessage) {
    testsupport::TempDir home;
    std::filesystem::create_directories(home.path() / "assets/scenes");
    std::ofstream(home / "assets/scenes/Start.json") << "{\"objects\": [";
    const std::string profile = " --profile '" + (home / "p.db") + "'";
    const std::string assets = "TOLVEX_ASSETS='" + (home / "assets") + "'";
    auto broken = testsupport::RunTolvex("--headless --max-seconds 1" + profile, home, assets);
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("scenes/Start.json: not valid JSON at line 1"), std::string::npos) << broken.err;
    auto unknown = testsupport::RunTolvex("--headless --max-seconds 1 --scene NoSuchScene" + profile, home);
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("NoSuchScene"), std::string::npos) << unknown.err;
    auto fine = testsupport::RunTolvex("--headless --max-seconds 1" + profile, home);
    EXPECT_EQ(fine.status, 0) << fine.err;
}

} // namespace
