/*
 * Tests scripted input: a JSON list of timed events is parsed, given to the input module and
 * played while the world steps through frames, with the effects read through Input. Faulty scripts
 * must be refused with a single message that names the file and, where one is to blame, the event.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"

using namespace engine;

TEST(InputScript, EventsApplyOnTheFrameThatReachesTheirTime) {
    auto script = InputScript::Parse(R"({"events": [
        {"t": 2.5, "axis": "Horizontal", "value": -1},
        {"t": 0.0, "key": "UpArrow", "down": true},
        {"t": 0.5, "key": "UpArrow", "down": false},
        {"t": 3.0, "axis": "Horizontal", "value": null},
        {"t": 3.0, "mouse": [20, 30], "down": true},
        {"t": 3.5, "tilt": [0.25, -1, 0]}
    ]})", "test");
    ASSERT_TRUE(script);
    World world;
    InputModule::Options options;
    options.axesFile = std::string(TOLVEX_ASSETS_DIR) + "/input/axes.json";
    auto& module = world.AddModule(std::make_unique<InputModule>(options));
    module.SetScript(*script);

    int upPressedFrame = -1, upReleasedFrame = -1, leftFrame = -1, releasedFrame = -1, touchFrame = -1, tiltFrame = -1;
    for (int frame = 1; frame <= 240; ++frame) {
        // After frame n the clock stands at n / 60 s, so an event at time t is due on frame t *
        // 60: 0.5 s gives 30, 2.5 s gives 150 and 3.5 s gives 210. The event at 0 comes with the
        // first frame. The 2.5 s event stands first in the script, so the order in the file must
        // not matter.
        world.Frame(1.0 / 60.0);
        // Unlike the guarded lines below, these two keep the last frame that matched, so a press
        // reported twice would show as a wrong number.
        if (Input::GetKeyDown(KeyCode::UpArrow)) upPressedFrame = frame;
        if (Input::GetKeyUp(KeyCode::UpArrow)) upReleasedFrame = frame;
        if (leftFrame < 0 && Input::GetAxis("Horizontal") == -1.0f) leftFrame = frame;
        // The axis also reads 0 before it is pushed, so the release only counts once the push has
        // been seen. The null value in the script is what lets the axis go.
        if (leftFrame > 0 && releasedFrame < 0 && Input::GetAxis("Horizontal") == 0.0f) releasedFrame = frame;
        if (touchFrame < 0 && Input::touchCount() == 1) touchFrame = frame;
        if (tiltFrame < 0 && Input::acceleration().x == 0.25f) tiltFrame = frame;
    }
    EXPECT_EQ(upPressedFrame, 1);
    EXPECT_EQ(upReleasedFrame, 30);
    EXPECT_EQ(leftFrame, 150);
    EXPECT_EQ(releasedFrame, 180);
    EXPECT_EQ(touchFrame, 180);
    EXPECT_EQ(tiltFrame, 210);
    EXPECT_EQ(Input::mousePosition(), Vector3(20, 30, 0));
    EXPECT_TRUE(module.script()->finished());
}

TEST(InputScript, FaultsNameTheEvent) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {R"({"events": [{"t": 0, "key": "Up", "down": true}]})", "events[0]: unknown key \"Up\""},
        {R"({"events": [{"t": 0, "key": "W", "down": true}, {"key": "W", "down": false}]})", "events[1]: \"t\" is missing"},
        {R"({"events": [{"t": -1, "key": "W", "down": true}]})", "must not be negative"},
        {R"({"events": [{"t": 0, "key": "W"}]})", "\"down\" is missing"},
        {R"({"events": [{"t": 0, "axis": "Vertical"}]})", "\"value\" is missing"},
        {R"({"events": [{"t": 0, "key": "W", "axis": "Vertical", "down": true}]})", "exactly one of"},
        {R"({"events": [{"t": 0, "mouse": [1], "down": true}]})", "expected [x, y]"},
        {R"({"events": [{"t": 0, "tilt": [0, 0, 0], "down": true}]})", "unknown field \"down\""},
        {R"([1, 2])", "expected an object with an \"events\" array"},
        {"{\"events\": [", "does not parse"},
    };
    for (const Case& c : cases) {
        // Created per case, so that the check for exactly one line is not upset by earlier cases.
        // Event numbers in the messages count from zero.
        LogCapture log;
        EXPECT_FALSE(InputScript::Parse(c.text, "run.json")) << c.text;
        ASSERT_EQ(log.lines().size(), 1u) << c.text;
        EXPECT_NE(log.lines()[0].text.find(c.message), std::string::npos) << log.lines()[0].text;
        EXPECT_NE(log.lines()[0].text.find("run.json"), std::string::npos);
    }
}

TEST(InputScript, MissingFileIsOneError) {
    LogCapture log;
    EXPECT_FALSE(InputScript::Load("/nonexistent/run.json"));
    // A file that cannot be read gives one error, not a second one for text that fails to parse.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}
