/*
 * Drives scene changes through a SceneManager that lives as a module in a World, and checks which
 * scene is active, what survives and in which order lifecycle calls arrive. A load asked for
 * between frames happens at once, one asked for during a frame waits until that frame ends, and an
 * async load advances a slice per frame until its gate opens. Requests that fail leave the current
 * scene alone and report an error. The order of events is read from the Recorder log, which tests
 * clear when they want to look at a single step.
 */
#include "platform/scene/SceneManager.h"

#include "platform/core/Log.h"
#include "platform/scene/SceneTestTypes.h"

namespace scenetest {
namespace {

// Asks for another scene from inside a frame, as an exit button does.
struct Exit : Component {
    std::string to;
    void Update() override {
        if (!to.empty()) SceneManager::Get()->LoadScene(to);
        // Clearing makes the request a single one. Touching a member after LoadScene also relies
        // on the load being held back until the frame ends, since replacing the scene destroys
        // this component.
        to.clear();
    }
};

// Returns the objects as a comma-separated list without the surrounding brackets, which the caller
// adds. Names and labels are the label plus a running number: Objects(2, "o") gives o0 and o1. A
// count of zero gives an empty string.
std::string Objects(int count, const std::string& label) {
    std::string objects;
    for (int i = 0; i < count; ++i)
        objects += std::string(i ? "," : "") + R"({"name": ")" + label + std::to_string(i) +
                   R"(", "components": [{"type": "Test.Recorder", "fields": {"label": ")" + label + std::to_string(i) + R"("}}]})";
    return objects;
}

class SceneManagerTest : public SceneFixture {
protected:
    void SetUp() override {
        // The base SetUp comes first: it registers Test.Recorder, which the scenes below use, and
        // empties the event log.
        SceneFixture::SetUp();
        Registry::Get().Component<Exit>("Test.Exit").Field("to", &Exit::to);
        Write("scenes/Menu.json", R"({"objects": [{"name": "Menu", "components": [{"type": "Test.Recorder", "fields": {"label": "menu"}}]}]})");
        Write("scenes/Race.json", R"({"settings": {"queriesHitTriggers": false}, "objects": [
            {"name": "Track", "components": [{"type": "Test.Recorder", "fields": {"label": "track"}}],
             "children": [{"name": "Line", "components": [{"type": "Test.Recorder", "fields": {"label": "line"}}]}]},
            {"name": "Hud", "components": [{"type": "Test.Recorder", "fields": {"label": "hud"}}]}]})");
        // The order of these calls sets the build indices: Menu is 0 and Race is 1, and a scene
        // added later by a test becomes 2.
        scenes_.AddScene("Menu");
        scenes_.AddScene("Race");
    }
    World world_;
    // This initialiser uses world_ and the base class's folder_, so world_ must stay declared
    // above it. The world owns the manager, and this is a reference to it.
    SceneManager& scenes_ = world_.AddModule(std::make_unique<SceneManager>(world_, folder_.path()));
};

TEST_F(SceneManagerTest, ALoadReplacesTheSceneAndWakesItAllBeforeAnyOnEnable) {
    ASSERT_TRUE(scenes_.LoadScene("Menu"));
    GameObject& keeper = world_.CreateGameObject("Sound");
    keeper.AddComponent<Recorder>().label = "sound";
    world_.DontDestroyOnLoad(keeper);
    // This frame gives menu and sound their Start, so that sound has none left to report in the
    // last check of this test.
    world_.Frame(1.0 / 60.0);
    Recorder::events.clear();

    ASSERT_TRUE(scenes_.LoadScene(1)); // between frames: at once
    EXPECT_EQ(scenes_.activeSceneName(), "Race");
    EXPECT_EQ(scenes_.activeSceneBuildIndex(), 1);
    EXPECT_FALSE(scenes_.settings().queriesHitTriggers);
    // The old scene is disabled and destroyed first. Then the whole new scene wakes, parents
    // before children and in file order, and after that the same order repeats for OnEnable. Sound
    // is absent because the load does not touch it.
    EXPECT_EQ(Recorder::events, (std::vector<std::string>{"menu.OnDisable", "menu.OnDestroy", "track.Awake", "line.Awake",
                                                          "hud.Awake", "track.OnEnable", "line.OnEnable", "hud.OnEnable"}));
    EXPECT_EQ(world_.Find("Menu"), nullptr);
    EXPECT_EQ(world_.Find("Sound"), &keeper);
    EXPECT_NE(world_.Find("Track/Line"), nullptr);

    // Replaced before its first frame: the race scene never starts.
    ASSERT_TRUE(scenes_.LoadScene("Menu"));
    Recorder::events.clear();
    world_.Frame(1.0 / 60.0);
    // Only menu starts, as sound had its Start earlier. Sound comes first in LateUpdate, having
    // been in the world longer.
    EXPECT_EQ(Recorder::events, (std::vector<std::string>{"menu.Start", "sound.LateUpdate", "menu.LateUpdate"}));
}

TEST_F(SceneManagerTest, ALoadAskedForDuringAFrameTakesEffectAtItsEnd) {
    ASSERT_TRUE(scenes_.LoadScene("Race"));
    world_.Find("Hud")->AddComponent<Exit>().to = "Menu";
    world_.Frame(1.0 / 60.0);
    // The race scene finished its frame before the menu replaced it.
    EXPECT_EQ(scenes_.activeSceneName(), "Menu");
    const std::vector<std::string>& e = Recorder::events;
    // Gives an event's position in the log. An event that never happened gives the log's size and
    // so counts as later than any that did.
    auto at = [&](const std::string& s) { return std::find(e.begin(), e.end(), s) - e.begin(); };
    EXPECT_LT(at("hud.LateUpdate"), at("hud.OnDestroy"));
    EXPECT_LT(at("hud.OnDestroy"), at("menu.Awake"));
    // Menu.json has no settings, so the default returns instead of Race's false being carried
    // over.
    EXPECT_TRUE(scenes_.settings().queriesHitTriggers);
}

TEST_F(SceneManagerTest, AnAsyncLoadShowsProgressAndWaitsForTheGate) {
    Write("scenes/Big.json", "{\"objects\": [" + Objects(50, "o") + "]}");
    scenes_.AddScene("Big");
    ASSERT_TRUE(scenes_.LoadScene("Menu"));
    scenes_.objectsPerFrame = 10;
    std::shared_ptr<AsyncOperation> op = scenes_.LoadSceneAsync("Big");
    // The gate has to close before the first frame, or the scene could activate as soon as it is
    // ready.
    op->allowSceneActivation = false;

    std::vector<float> progress;
    // Parsing, slices and references take about seven frames, so twelve leave several in which a
    // scene that ignored the gate would show itself.
    for (int frame = 0; frame < 12; ++frame) {
        world_.Frame(1.0 / 60.0);
        progress.push_back(op->progress);
        EXPECT_EQ(scenes_.activeSceneName(), "Menu");
        EXPECT_FALSE(op->isDone);
    }
    // Parse, five slices of ten objects, references: then it waits at 0.9.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress[1], 0.0f);
    // After five frames the parse and four slices are done, with one slice still to build.
    EXPECT_LT(progress[4], 0.9f);
    EXPECT_FLOAT_EQ(progress.back(), 0.9f);
    // The objects exist by now, but none may wake before the scene is activated.
    EXPECT_EQ(std::count(Recorder::events.begin(), Recorder::events.end(), "o0.Awake"), 0);

    op->allowSceneActivation = true;
    world_.Frame(1.0 / 60.0);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_TRUE(op->error.empty());
    EXPECT_EQ(scenes_.activeSceneName(), "Big");
    // Exactly the fifty new objects remain, so the menu's object is gone.
    EXPECT_EQ(world_.objects().size(), 50u);
}

TEST_F(SceneManagerTest, FailedAndUnknownLoadsKeepTheCurrentScene) {
    ASSERT_TRUE(scenes_.LoadScene("Menu"));
    Write("scenes/Broken.json", R"({"objects": [{"name": "A", "components": [{"type": "Test.Nope"}]}]})");
    scenes_.AddScene("Broken");
    EXPECT_EQ(scenes_.sceneCount(), 3);
    EXPECT_EQ(scenes_.SceneNameByBuildIndex(2), "Broken");
    // An index equal to the count is already out of range and gives an empty name.
    EXPECT_EQ(scenes_.SceneNameByBuildIndex(3), "");

    LogCapture log;
    EXPECT_EQ(scenes_.LoadScene("Nowhere").error, "Scene \"Nowhere\" not loaded: it is not in the scene list");
    EXPECT_FALSE(scenes_.LoadScene(7));
    std::shared_ptr<AsyncOperation> unknown = scenes_.LoadSceneAsync("Nowhere");
    // There is nothing to load, so the operation is finished on return, without needing a frame.
    EXPECT_TRUE(unknown->isDone);
    EXPECT_FALSE(unknown->error.empty());

    std::shared_ptr<AsyncOperation> broken = scenes_.LoadSceneAsync("Broken");
    for (int i = 0; i < 4; ++i) world_.Frame(1.0 / 60.0);
    EXPECT_TRUE(broken->isDone);
    EXPECT_NE(broken->error.find("unknown component type \"Test.Nope\""), std::string::npos) << broken->error;
    // One error each for the unknown name, the index 7, the unknown async name and the broken
    // file.
    EXPECT_EQ(log.Count(LogLevel::Error), 4);
    EXPECT_EQ(scenes_.activeSceneName(), "Menu");
    EXPECT_NE(world_.Find("Menu"), nullptr);
}

TEST_F(SceneManagerTest, ANewerRequestReplacesAnAsyncLoadInFlight) {
    ASSERT_TRUE(scenes_.LoadScene("Menu"));
    std::shared_ptr<AsyncOperation> first = scenes_.LoadSceneAsync("Race");
    // With the gate closed, the Race load is certain to be unfinished when the next request
    // arrives.
    first->allowSceneActivation = false;
    world_.Frame(1.0 / 60.0);
    LogCapture log;
    ASSERT_TRUE(scenes_.LoadScene("Menu"));
    // The replaced operation ends with an error, so code polling isDone does not wait for ever.
    EXPECT_TRUE(first->isDone);
    EXPECT_FALSE(first->error.empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    // Further frames would reveal a Race load that was still running and activated late.
    for (int i = 0; i < 5; ++i) world_.Frame(1.0 / 60.0);
    EXPECT_EQ(scenes_.activeSceneName(), "Menu");
}

} // namespace
} // namespace scenetest
