/*
 * Checks that button clicks written in scene JSON reach component methods registered by name. Each
 * scene is built as text, loaded, and its roots are moved into a World; pressing the button then
 * runs the bound actions, which write to one static call list that the tests compare. The
 * remaining cases cover copied trees, bindings that must fail the load with a precise message, and
 * a target destroyed before the click. The UI types and the menu's actions have to be registered
 * before a scene is loaded, which the fixture's SetUp does.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/scene/SceneTestTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiEvent.h"
#include "platform/ui/UiRegistration.h"

namespace scenetest {
namespace {

// A menu screen with two actions a button can bind.
struct Menu : Component {
    // Static, so that every Menu, clones included, writes to the same list; the object's name in
    // front tells which one was called. It outlives a test, so SetUp has to clear it.
    static inline std::vector<std::string> calls;
    void Open() { calls.push_back(gameObject().name + ".Open"); }
    void Close() { calls.push_back(gameObject().name + ".Close"); }
};

class UiCalls : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        ui::RegisterUiTypes();
        // The registered strings are what the JSON refers to. A binding may name the component in
        // full, "Test.Menu", or by its last part, "Menu"; the first test uses both. The
        // unknown-method message lists the actions in the order given here.
        Registry::Get().Component<Menu>("Test.Menu").Action("Open", &Menu::Open).Action("Close", &Menu::Close);
        Menu::calls.clear();
    }
    // Pastes the given JSON in as the value of onClick, unchecked, so the bad cases can pass
    // something that is not even a list. The menu is root 0 and the button root 1, the order in
    // which the tests adopt them.
    static std::string ButtonCalling(const std::string& calls) {
        return R"({"objects": [{"name": "Menu", "components": [{"type": "Test.Menu"}]},
                               {"name": "Play", "components": [{"type": "UI.Button", "fields": {"onClick": )" +
               calls + "}}]}]}";
    }
};

// The scene lists Close before Open, the reverse of their registration, so the expected order can
// come only from the scene. The listener added in code runs after both.
TEST_F(UiCalls, ASceneBoundClickRunsTheRegisteredActionsThenTheCodesListeners) {
    LoadedScene scene = Load(ButtonCalling(R"([{"target": "Menu", "component": "Test.Menu", "method": "Close"},
                                               {"target": "Menu", "component": "Menu", "method": "Open"}])"));
    World world;
    world.Adopt(std::move(scene.roots[0]));
    GameObject& play = world.Adopt(std::move(scene.roots[1]));
    auto* button = play.GetComponent<ui::Button>();
    button->onClick.AddListener([] { Menu::calls.push_back("listener"); });
    button->Press();
    EXPECT_EQ(Menu::calls, (std::vector<std::string>{"Menu.Close", "Menu.Open", "listener"}));
}

// The template's root is called "Dialog" but is placed as "Second", so its clone is
// "Second(Clone)". That name in the call list proves that the copied button points at the menu
// inside its own tree, not at the original's. The listener was added to the original at run time
// and is not copied, so heard stays 0.
TEST_F(UiCalls, ACopiedTreeCallsIntoTheCopyAndLeavesCodesListenersBehind) {
    Write("templates/dialog.json", R"({"template": true, "root": {"name": "Dialog", "components": [{"type": "Test.Menu"}],
        "children": [{"name": "OK", "components": [{"type": "UI.Button", "fields": {"onClick":
            [{"target": "Dialog", "component": "Test.Menu", "method": "Close"}]}}]}]}})");
    LoadedScene scene = Load(R"({"objects": [{"template": "dialog.json", "name": "Second"}]})");
    World world;
    GameObject& placed = world.Adopt(std::move(scene.roots[0]));
    auto* ok = placed.transform().Find("OK")->gameObject().GetComponent<ui::Button>();
    int heard = 0;
    ok->onClick.AddListener([&] { ++heard; });
    GameObject& copy = world.Instantiate(placed);
    copy.transform().Find("OK")->gameObject().GetComponent<ui::Button>()->Press();
    EXPECT_EQ(Menu::calls, (std::vector<std::string>{"Second(Clone).Close"}));
    EXPECT_EQ(heard, 0);
}

// One faulty binding: calls is the JSON for onClick, and expected is a part of the error text, not
// the whole of it. The "[0]" in those texts is the position of the call in its list.
struct BadCall {
    const char* name;
    const char* calls;
    const char* expected;
};

void PrintTo(const BadCall& c, std::ostream* out) { *out << c.name; }

const BadCall kBadCalls[] = {
    {"UnknownMethod", R"([{"target": "Menu", "component": "Test.Menu", "method": "Opne"}])",
     "field \"UI.Button.onClick\": [0]: Test.Menu has no action \"Opne\" (it has Open, Close)"},
    {"UnknownComponentType", R"([{"target": "Menu", "component": "Test.Menuu", "method": "Open"}])",
     "[0]: unknown component type \"Test.Menuu\""},
    {"TargetWithoutTheComponent", R"([{"target": "Play", "component": "Test.Menu", "method": "Open"}])",
     "[0]: object \"Play\" has no Test.Menu"},
    {"MissingTarget", R"([{"target": "Menus", "component": "Test.Menu", "method": "Open"}])", "Menus"},
    {"NullTarget", R"([{"target": null, "component": "Test.Menu", "method": "Open"}])", "[0]: a call needs a target object"},
    {"MisspelledKey", R"([{"target": "Menu", "component": "Test.Menu", "metod": "Open"}])", "[0]: unknown key \"metod\""},
    {"NotAList", R"({"target": "Menu"})", "expected a list of calls, found an object"},
};

class BadCalls : public UiCalls, public ::testing::WithParamInterface<BadCall> {};

// The capture starts before the load, so the count covers whatever the load logs: however the
// binding is wrong, one error line comes out, and the returned message names both the button's
// object and the fault.
TEST_P(BadCalls, FailTheLoadWithOneLineNamingObjectAndField) {
    Write("scenes/test.json", ButtonCalling(GetParam().calls));
    LogCapture log;
    std::string error;
    EXPECT_FALSE(SceneLoader::Load(store_, folder_ / "scenes/test.json", &error));
    EXPECT_NE(error.find("object \"Play\""), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

INSTANTIATE_TEST_SUITE_P(UiCalls, BadCalls, ::testing::ValuesIn(kBadCalls), [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiCalls, ACallWhoseTargetIsGoneSaysSoOnceAndDoesNothing) {
    LoadedScene scene = Load(ButtonCalling(R"([{"target": "Menu", "component": "Test.Menu", "method": "Open"}])"));
    World world;
    GameObject& menu = world.Adopt(std::move(scene.roots[0]));
    GameObject& play = world.Adopt(std::move(scene.roots[1]));
    world.Destroy(&menu);
    // Lets a frame pass after the destroy, so the menu is gone by the time the button is pressed.
    world.Frame(0.02);
    LogCapture log;
    play.GetComponent<ui::Button>()->Press();
    // The second press is there for the count below: the skipped call is reported on the first
    // press and stays silent afterwards.
    play.GetComponent<ui::Button>()->Press();
    EXPECT_TRUE(Menu::calls.empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "UI call Test.Menu.Open skipped: its target is gone"));
}

} // namespace
} // namespace scenetest
